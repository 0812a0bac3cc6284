/*
 * Keeps a local copy of a page's elements, so that reads can be answered without asking the page.
 * Write queues a change under the open batch and applies it to the copy at once; CloseBatch
 * numbers the batch, and ApplyReport overwrites the copy with what the page reports and replays
 * the writes the page had not yet applied. The helpers above PageState read just enough HTML to
 * work out what a markup write does to an element's text, value and options.
 */
#include "platform/page_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/utf8.h"

namespace vqx::platform {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The character references the program's markup uses; others stay as written.
std::string DecodeEntities(const std::string& text) {
  static const std::pair<const char*, uint32_t> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
    // Limits how far a stray "&" may reach for a ";". The longest code point in plain hex form,
    // "&#x10FFFF;", has a distance of 9 and fits.
    if (end == std::string::npos || end - i > 10) {
      out += text[i];
      continue;
    }
    const std::string name = text.substr(i + 1, end - i - 1);
    std::optional<uint32_t> cp;
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      char* stop = nullptr;
      const unsigned long n = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // The clamp comes before the narrowing cast; otherwise a number such as 4294967361 would
      // wrap to 65 and decode as 'A'. Clamped values fail the range check below and become U+FFFD.
      if (!digits.empty() && *stop == '\0') cp = static_cast<uint32_t>(std::min(n, 0x110000ul));
    } else {
      for (const auto& [known, value] : kNamed) {
        if (name == known) cp = value;
      }
    }
    if (!cp) {
      // Only the "&" is written here; the loop goes on with the next character, so the unknown
      // reference comes out unchanged.
      out += text[i];
      continue;
    }
    const bool scalar = *cp != 0 && *cp <= 0x10FFFF && (*cp < 0xD800 || *cp > 0xDFFF);
    AppendUtf8(out, scalar ? *cp : 0xFFFD);
    i = end;
  }
  return out;
}

// A start tag's name and attributes (names in lower case, values decoded).
struct StartTag {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::size_t end = 0;  // just past the '>'
};

// The start tag at html[at] ('<' followed by a letter); nullopt otherwise.
std::optional<StartTag> ReadStartTag(const std::string& html, std::size_t at) {
  if (at + 1 >= html.size() || html[at] != '<' ||
      !std::isalpha(static_cast<unsigned char>(html[at + 1]))) {
    return std::nullopt;
  }
  StartTag tag;
  std::size_t i = at + 1;
  while (i < html.size() && !IsSpace(html[i]) && html[i] != '>' && html[i] != '/') {
    tag.name += html[i++];
  }
  tag.name = Lower(tag.name);
  while (i < html.size() && html[i] != '>') {
    if (IsSpace(html[i]) || html[i] == '/') {
      ++i;
      continue;
    }
    std::string name;
    while (i < html.size() && !IsSpace(html[i]) && html[i] != '>' && html[i] != '=' &&
           html[i] != '/') {
      name += html[i++];
    }
    while (i < html.size() && IsSpace(html[i])) ++i;
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && IsSpace(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        const std::size_t close = html.find(quote, i);
        const std::size_t stop = close == std::string::npos ? html.size() : close;
        value = html.substr(i, stop - i);
        // A quote that is not closed takes the rest of the text as its value.
        i = close == std::string::npos ? stop : stop + 1;
      } else {
        while (i < html.size() && !IsSpace(html[i]) && html[i] != '>') value += html[i++];
      }
    }
    // emplace keeps the first of several attributes with the same name. A value without a name, as
    // in ="x", is read past and dropped.
    if (!name.empty()) tag.attributes.emplace(Lower(name), DecodeEntities(value));
  }
  // Never beyond html.size(), so callers can pass it to substr even when the tag has no '>'.
  tag.end = i < html.size() ? i + 1 : i;
  return tag;
}

// Only white space may come before the tag; leading text or a comment gives nullopt.
std::optional<StartTag> FirstStartTag(const std::string& html) {
  std::size_t i = 0;
  while (i < html.size() && IsSpace(html[i])) ++i;
  return ReadStartTag(html, i);
}

// ASCII white space stripped and collapsed, as an option's text is.
std::string StripAndCollapse(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (IsSpace(c)) {
      // The space is only noted here and written before the next visible character, so none is
      // left at either end: " a  b " gives "a b".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Markup without its tags (comments included).
std::string WithoutTags(const std::string& html) {
  std::string out;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html.compare(i, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", i + 4);
      // A comment or tag that is not closed swallows the rest. A '<' before anything but a letter,
      // '/' or '!' is plain text, so "a < b" is kept whole.
      if (end == std::string::npos) break;
      i = end + 2;
    } else if (html[i] == '<' && i + 1 < html.size() &&
               (std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' ||
                html[i + 1] == '!')) {
      const std::size_t end = html.find('>', i);
      if (end == std::string::npos) break;
      i = end;
    } else {
      out += html[i];
    }
  }
  return out;
}

bool IsLineInputType(const std::string& type) {
  // The empty entry covers an input without a type attribute, which the caller passes as "".
  static const char* kLine[] = {"", "text", "search", "tel", "url", "password", "email"};
  const std::string t = Lower(type);
  return std::any_of(std::begin(kLine), std::end(kLine), [&](const char* k) { return t == k; });
}

std::string WithoutLineBreaks(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

// `element.selectedIndex = Number(text)`: JavaScript's number conversion, then
// its 32-bit integer conversion (NaN and the infinities are 0).
int JsIndex(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsSpace(text[first])) ++first;
  while (last > first && IsSpace(text[last - 1])) --last;
  const std::string trimmed = text.substr(first, last - first);
  if (trimmed.empty()) return 0;
  char* stop = nullptr;
  const double number = std::strtod(trimmed.c_str(), &stop);
  if (*stop != '\0' || !std::isfinite(number)) return 0;
  // Wraps modulo 2^32 and then maps the upper half to negative numbers: "4294967295" becomes -1,
  // "4294967297" becomes 1 and "2.9" becomes 2. Text that is not wholly a number gives 0, which
  // selects the first option rather than none.
  const double wrapped = std::fmod(std::trunc(number), 4294967296.0);
  const double unsignedValue = wrapped < 0 ? wrapped + 4294967296.0 : wrapped;
  return static_cast<int>(static_cast<int64_t>(unsignedValue) -
                          (unsignedValue >= 2147483648.0 ? int64_t{4294967296} : int64_t{0}));
}

// The one place that sets index and value together, so the two cannot disagree. An index outside
// the options gives -1 and an empty value.
void SelectIndex(ElementState& state, int index) {
  const bool valid = index >= 0 && index < static_cast<int>(state.options.size());
  state.selectedIndex = valid ? index : -1;
  state.value = valid ? state.options[static_cast<std::size_t>(index)] : "";
}

void TakeShape(ElementState& state, SelectShape shape) {
  state.options = std::move(shape.options);
  SelectIndex(state, shape.selectedIndex);
}

// The mere presence of "multiple" counts, whatever its value; a size has to be above 1.
bool IsListBox(const StartTag& select) {
  if (select.attributes.count("multiple")) return true;
  auto size = select.attributes.find("size");
  return size != select.attributes.end() && std::atoi(size->second.c_str()) > 1;
}

// The element that outer HTML puts in the old one's place.
void ReplaceElement(PageElement& element, const std::string& html) {
  // Builds the new element from nothing, so class, title, text and value of the old one do not
  // carry over. Markup that does not begin with a start tag leaves the element as it was.
  const auto tag = FirstStartTag(html);
  if (!tag) return;
  PageElement fresh;
  const auto attribute = [&](const char* name) {
    auto it = tag->attributes.find(name);
    return it == tag->attributes.end() ? std::string() : it->second;
  };
  fresh.className = attribute("class");
  fresh.title = attribute("title");
  // The last "</" is taken as the element's own end tag, so nested end tags stay in the inner
  // markup. Without one after the start tag, as for an input, the inner markup runs to the end.
  const std::size_t close = html.rfind("</");
  const std::string inner =
      html.substr(tag->end, close == std::string::npos || close < tag->end ? std::string::npos
                                                                           : close - tag->end);
  if (tag->name == "select") {
    fresh.kind = ElementKind::kSelect;
    fresh.state.isSelect = true;
    fresh.disabled = tag->attributes.count("disabled") != 0;
    TakeShape(fresh.state, ParseOptions(inner, IsListBox(*tag)));
  } else if (tag->name == "input") {
    const bool line = IsLineInputType(attribute("type"));
    fresh.kind = line ? ElementKind::kLineInput : ElementKind::kValued;
    fresh.state.value = line ? WithoutLineBreaks(attribute("value")) : attribute("value");
  } else if (tag->name == "textarea") {
    fresh.kind = ElementKind::kValued;
    fresh.state.value = DecodeEntities(inner);
    fresh.state.innerText = fresh.state.value;
  } else {
    fresh.state.innerText = TextOfHtml(inner);
  }
  // Assigning through the reference keeps the element's place in the map, so a pointer to its
  // state that was handed out earlier now shows the new content.
  element = std::move(fresh);
}

}  // namespace

std::string OpName(ElementProperty property) {
  switch (property) {
    case ElementProperty::kInnerHtml:
      return "innerHTML";
    case ElementProperty::kOuterHtml:
      return "outerHTML";
    case ElementProperty::kInnerText:
      return "innerText";
    case ElementProperty::kClassName:
      return "className";
    case ElementProperty::kTitle:
      return "title";
    case ElementProperty::kValue:
      return "value";
    case ElementProperty::kSelectedIndex:
      return "selectedIndex";
    case ElementProperty::kPlaceholder:
      return "placeholder";
  }
  return "";
}

// Collects the options first and settles the selection afterwards, because the rule depends on the
// kind of select. With the second and third of three options marked, a drop-down ends at index 2
// and a list box at index 1. With none marked, a list box stays without a selection, while a
// drop-down takes its first option that is not disabled, or index 0 if all are.
SelectShape ParseOptions(const std::string& html, bool listBox) {
  struct Option {
    std::string value;
    bool selected = false;
    bool disabled = false;
  };
  std::vector<Option> options;
  // Lower-casing works byte by byte and keeps the length, so positions found in this copy are
  // valid in html.
  const std::string lower = Lower(html);
  for (std::size_t at = lower.find("<option"); at != std::string::npos;
       at = lower.find("<option", at + 1)) {
    const auto tag = ReadStartTag(html, at);
    // The search also hits longer names such as "<options", which the full tag name rules out.
    if (!tag || tag->name != "option") continue;
    Option option;
    option.selected = tag->attributes.count("selected") != 0;
    option.disabled = tag->attributes.count("disabled") != 0;
    if (auto value = tag->attributes.find("value"); value != tag->attributes.end()) {
      option.value = value->second;
    } else {
      // Without a value attribute an option's value is its text, up to the
      // next tag that ends it.
      std::size_t end = lower.size();
      for (const char* stop : {"<option", "</option", "<optgroup", "</optgroup", "</select"}) {
        end = std::min(end, lower.find(stop, tag->end));
      }
      option.value =
          StripAndCollapse(DecodeEntities(WithoutTags(html.substr(tag->end, end - tag->end))));
    }
    options.push_back(std::move(option));
  }
  SelectShape shape;
  for (std::size_t i = 0; i < options.size(); ++i) {
    shape.options.push_back(options[i].value);
    if (options[i].selected && (shape.selectedIndex < 0 || !listBox)) {
      shape.selectedIndex = static_cast<int>(i);  // a drop-down keeps the last one marked
    }
  }
  if (shape.selectedIndex < 0 && !listBox && !options.empty()) {
    auto usable =
        std::find_if(options.begin(), options.end(), [](const Option& o) { return !o.disabled; });
    shape.selectedIndex = usable == options.end() ? 0 : static_cast<int>(usable - options.begin());
  }
  return shape;
}

std::optional<SelectShape> ParseSelectHtml(const std::string& html) {
  const auto tag = FirstStartTag(html);
  if (!tag || tag->name != "select") return std::nullopt;
  return ParseOptions(html.substr(tag->end), IsListBox(*tag));
}

// An element without an id attribute gives an empty optional, which differs from an id that is
// present but empty.
std::optional<ElementTag> FirstElementTag(const std::string& html) {
  const auto tag = FirstStartTag(html);
  if (!tag) return std::nullopt;
  ElementTag first{tag->name, std::nullopt};
  if (auto id = tag->attributes.find("id"); id != tag->attributes.end()) first.id = id->second;
  return first;
}

std::string TextOfHtml(const std::string& html) {
  // Line breaks and no-break spaces survive the collapsing of white space;
  // they are marked with control characters until the end.
  constexpr char kBreak = '\x01';
  constexpr char kNoBreakSpace = '\x02';
  std::string marked;
  const std::string lower = Lower(html);
  for (std::size_t i = 0; i < html.size(); ++i) {
    // The character after "<br" is checked so that a longer tag name beginning with "br" is not
    // taken for a line break.
    if (lower.compare(i, 3, "<br") == 0 && (i + 3 == html.size() || IsSpace(html[i + 3]) ||
                                            html[i + 3] == '>' || html[i + 3] == '/')) {
      const std::size_t end = html.find('>', i);
      marked += kBreak;
      if (end == std::string::npos) break;
      i = end;
    } else {
      marked += html[i];
    }
  }
  // Tags go before references are decoded; the other way round, "&lt;b&gt;" would turn into a tag
  // and vanish instead of reading as "<b>".
  std::string text = DecodeEntities(WithoutTags(marked));
  // This is U+00A0 in UTF-8, whether it was in the markup or came from a reference. One marker
  // byte replaces it so that the collapsing below does not treat it as white space.
  for (std::size_t at = text.find("\xC2\xA0"); at != std::string::npos;
       at = text.find("\xC2\xA0", at)) {
    text.replace(at, 2, 1, kNoBreakSpace);
  }
  std::string collapsed;
  bool space = false;
  for (char c : text) {
    if (IsSpace(c)) {
      space = true;
      continue;
    }
    const bool atLineStart = collapsed.empty() || collapsed.back() == kBreak;
    // White space on either side of a break is dropped and other runs become one space: "a <br> b"
    // gives "a", a line break and "b".
    if (space && !atLineStart && c != kBreak) collapsed += ' ';
    space = false;
    collapsed += c;
  }
  for (char& c : collapsed) {
    if (c == kBreak) c = '\n';
    if (c == kNoBreakSpace) c = ' ';  // the page's innerText reads a plain space
  }
  return collapsed;
}

// Changes the copy the way the page would for this kind of element. The op strings are those of
// OpName plus "disabled"; one without a branch here, such as "placeholder", leaves the copy
// unchanged. A branch that does not fit the kind, such as selectedIndex on something that is no
// select, also does nothing.
void PageState::ApplyWrite(PageElement& element, const PageWrite& write) {
  ElementState& state = element.state;
  const bool select = element.kind == ElementKind::kSelect;
  if (write.op == "innerHTML") {
    if (select) {
      TakeShape(state, ParseOptions(write.value));
    } else if (element.kind != ElementKind::kLineInput) {
      state.innerText = TextOfHtml(write.value);
    }
  } else if (write.op == "outerHTML") {
    ReplaceElement(element, write.value);
  } else if (write.op == "innerText") {
    if (select) {
      // The text takes the place of every option.
      state.options.clear();
      SelectIndex(state, -1);
      state.innerText.clear();
    } else if (element.kind != ElementKind::kLineInput) {
      state.innerText = write.value;  // an input shows no children
    }
  } else if (write.op == "className") {
    element.className = write.value;
  } else if (write.op == "title") {
    element.title = write.value;
  } else if (write.op == "value") {
    if (select) {
      // The first option with this value wins when several share it; an unknown value clears the
      // selection.
      auto found = std::find(state.options.begin(), state.options.end(), write.value);
      SelectIndex(state, found == state.options.end()
                             ? -1
                             : static_cast<int>(found - state.options.begin()));
    } else if (element.kind == ElementKind::kLineInput) {
      state.value = WithoutLineBreaks(write.value);
    } else if (element.kind == ElementKind::kValued) {
      state.value = write.value;
    }
  } else if (write.op == "selectedIndex") {
    if (select) SelectIndex(state, JsIndex(write.value));
  } else if (write.op == "disabled") {
    if (select) element.disabled = write.value == "true";
  }
}

void PageState::SetBindings(std::vector<std::string> boundIds) {
  boundIds_ = std::move(boundIds);
}

// Forgets the old document's elements and the writes of batches already closed. Writes of the open
// batch carry nextBatch_ itself and survive, to be replayed by the next ApplyReport. The bound ids
// stay too.
void PageState::Reset() {
  ++document_;
  ids_.clear();
  elements_.clear();
  std::erase_if(pending_, [&](const Pending& p) { return p.batch < nextBatch_; });
}

// Takes the report as the truth and then puts the newer local writes back on top. With batches 4
// and 5 pending and a report that has applied 4, batch 4 is dropped and batch 5 is replayed, so a
// report sent before batch 5 arrived does not undo it in the copy.
void PageState::ApplyReport(const PageReport& report) {
  ids_ = std::set<std::string>(report.ids.begin(), report.ids.end());
  for (const std::string& id : boundIds_) {
    auto reported = report.bound.find(id);
    if (reported == report.bound.end()) {
      // Bound but not in the report, so an earlier copy would be stale.
      elements_.erase(id);
      continue;
    }
    const ReportedElement& r = reported->second;
    // In place: a read's pointer stays good across reports.
    PageElement& element = elements_[id];
    element.kind = r.isSelect    ? ElementKind::kSelect
                   : r.lineInput ? ElementKind::kLineInput
                   : r.value     ? ElementKind::kValued
                                 : ElementKind::kOther;
    element.state.isSelect = r.isSelect;
    element.state.value = r.value.value_or("");
    element.state.selectedIndex = r.isSelect ? r.selectedIndex : -1;
    element.state.options = r.isSelect ? r.options : std::vector<std::string>{};
    element.state.innerText = r.innerText;
  }
  // The loop above visits bound ids only; this removes elements whose id was bound before and no
  // longer is.
  std::erase_if(elements_, [&](const auto& entry) {
    return std::find(boundIds_.begin(), boundIds_.end(), entry.first) == boundIds_.end();
  });
  std::erase_if(pending_, [&](const Pending& p) { return p.batch <= report.appliedBatch; });
  // Replays in the order written, and through Apply rather than Write, which would add to pending_
  // while it is being walked.
  for (const Pending& p : pending_) Apply(p.write);
}

void PageState::Write(const PageWrite& write) {
  // A write to an element the copy does not know changes nothing here, and a
  // page without the bridge never answers: keeping it would only pile up.
  if (!HasElement(write.id)) return;
  // Queued even when the element is not bound, since the id may be bound by the time a report
  // replays it.
  pending_.push_back({nextBatch_, write});
  Apply(write);
}

// Returns the number that the writes since the last call carry; later writes get the next one.
// ApplyReport compares these numbers with the report's appliedBatch.
uint64_t PageState::CloseBatch() {
  return nextBatch_++;
}

// The pointer refers to the live copy, so later writes and reports show through it. It ends when
// the element is erased, by Reset or by a report that lacks it, for example.
const ElementState* PageState::Find(const std::string& id) const {
  auto it = elements_.find(id);
  return it == elements_.end() ? nullptr : &it->second.state;
}

void PageState::Apply(const PageWrite& write) {
  if (!HasElement(write.id)) return;  // the page skips it too
  if (write.op == "outerHTML") {
    const auto tag = FirstElementTag(write.value);
    // Markup without an id also ends up here, as an empty optional is unequal to any string.
    // Erasing the id from ids_ as well as the element records that the page no longer has it.
    if (!tag || tag->id != write.id) {
      // What takes the element's place is not known by this id.
      ids_.erase(write.id);
      elements_.erase(write.id);
      return;
    }
  }
  // An id can be on the page without being bound; there is then no copy to change.
  auto it = elements_.find(write.id);
  if (it != elements_.end()) ApplyWrite(it->second, write);
}

}  // namespace vqx::platform
