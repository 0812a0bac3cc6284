// The page's rules as the copy of the page applies them. The expected states
// are what WebKit's page reads after the same write (checked in a real view);
// the comments name the copy that used to answer otherwise.

#include "platform/page_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vqx::platform {
namespace {

using Options = std::vector<std::string>;

PageElement Select(Options options, int index) {
  PageElement e;
  e.kind = ElementKind::kSelect;
  e.state.isSelect = true;
  e.state.options = std::move(options);
  e.state.selectedIndex = index;
  e.state.value = index >= 0 ? e.state.options[static_cast<std::size_t>(index)] : "";
  return e;
}

PageElement Input(std::string value) {
  PageElement e;
  e.kind = ElementKind::kLineInput;
  e.state.value = std::move(value);
  return e;
}

PageElement Div(std::string text) {
  PageElement e;
  e.state.innerText = std::move(text);
  return e;
}

struct WriteCase {
  const char* name;
  PageElement start;
  PageWrite write;
  ElementKind kind;
  std::string value;
  int selectedIndex;
  Options options;
  std::string innerText;
};

const Options kABC{"a", "b", "c"};

const WriteCase kWrites[] = {
    {"SelectValuePicksItsOption",
     Select(kABC, 0),
     {"value", "S", "b", ""},
     ElementKind::kSelect,
     "b",
     1,
     kABC,
     ""},
    {"SelectValueOfNoOptionSelectsNone",
     Select(kABC, 0),
     {"value", "S", "zz", ""},
     ElementKind::kSelect,
     "",
     -1,
     kABC,
     ""},
    // The double threw on a text that is not a number; the page reads it as 0.
    {"IndexThatIsNoNumberIsZero",
     Select(kABC, 2),
     {"selectedIndex", "S", "abc", ""},
     ElementKind::kSelect,
     "a",
     0,
     kABC,
     ""},
    {"IndexIsTruncated",
     Select(kABC, 0),
     {"selectedIndex", "S", "1.7", ""},
     ElementKind::kSelect,
     "b",
     1,
     kABC,
     ""},
    {"IndexOutOfRangeSelectsNone",
     Select(kABC, 0),
     {"selectedIndex", "S", "3", ""},
     ElementKind::kSelect,
     "",
     -1,
     kABC,
     ""},
    {"NegativeIndexSelectsNone",
     Select(kABC, 1),
     {"selectedIndex", "S", "-1", ""},
     ElementKind::kSelect,
     "",
     -1,
     kABC,
     ""},
    // Both copies kept the old options after inner HTML replaced them.
    {"InnerHtmlReplacesTheOptions",
     Select(kABC, 2),
     {"innerHTML", "S", "<option value=q>Q</option><option value=r selected>R</option>", ""},
     ElementKind::kSelect,
     "r",
     1,
     (Options{"q", "r"}),
     ""},
    {"InnerHtmlForgetsTheOldSelection",
     Select(kABC, 1),
     {"innerHTML", "S", "<option value=z>Z</option><option value=b>B</option>", ""},
     ElementKind::kSelect,
     "z",
     0,
     (Options{"z", "b"}),
     ""},
    // Both copies kept the options after inner text took their place.
    {"InnerTextRemovesTheOptions",
     Select(kABC, 1),
     {"innerText", "S", "gone", ""},
     ElementKind::kSelect,
     "",
     -1,
     {},
     ""},
    // The GTK copy took the first option marked selected, the double always the first.
    {"OuterHtmlSelectsTheLastMarkedOption",
     Div(""),
     {"outerHTML", "S",
      "<select id=S><option selected value=a>A</option><option selected value=b>B</option>"
      "</select>",
      ""},
     ElementKind::kSelect,
     "b",
     1,
     (Options{"a", "b"}),
     ""},
    {"OuterHtmlSkipsADisabledFirstOption",
     Div(""),
     {"outerHTML", "S",
      "<select id=S><option disabled value=a>A</option><option value=b>B</option></select>", ""},
     ElementKind::kSelect,
     "b",
     1,
     (Options{"a", "b"}),
     ""},
    {"AllOptionsDisabledSelectsTheFirst",
     Div(""),
     {"outerHTML", "S",
      "<select id=S><option disabled value=a>A</option><option disabled>B</option></select>", ""},
     ElementKind::kSelect,
     "a",
     0,
     (Options{"a", "B"}),
     ""},
    // The GTK copy read an option without a value as "", the double dropped it;
    // both kept character references in values.
    {"OptionValuesAreTextsWithoutAValueAttribute",
     Div(""),
     {"outerHTML", "S",
      "<select id=\"S\" onChange=\"this.click()\">\n<option>  Two \n words </option>"
      "<option value=\"a&amp;b\">x</option><option value='c'>C</option></select>",
      ""},
     ElementKind::kSelect,
     "Two words",
     0,
     (Options{"Two words", "a&b", "c"}),
     ""},
    {"NumericReferencesInValues",
     Div(""),
     {"outerHTML", "S", "<select id=S><option value=\"&#xE9;t&#233;\">x</option></select>", ""},
     ElementKind::kSelect,
     "\xC3\xA9t\xC3\xA9",
     0,
     (Options{"\xC3\xA9t\xC3\xA9"}),
     ""},
    {"AListBoxSelectsNothingByItself",
     Div(""),
     {"outerHTML", "S",
      "<select id=S size=3><option value=a>A</option><option value=b>B</option></select>", ""},
     ElementKind::kSelect,
     "",
     -1,
     (Options{"a", "b"}),
     ""},
    // Both copies kept line breaks that a one-line input drops.
    {"OneLineInputDropsLineBreaks",
     Input("x"),
     {"value", "I", "a\nb\r\nc", ""},
     ElementKind::kLineInput,
     "abc",
     -1,
     {},
     ""},
    {"InnerTextOfAnInputShowsNothing",
     Input("x"),
     {"innerText", "I", "inner", ""},
     ElementKind::kLineInput,
     "x",
     -1,
     {},
     ""},
    // Both copies gave a div the value written to it; a div has none.
    {"ADivHasNoValue", Div("t"), {"value", "D", "x", ""}, ElementKind::kOther, "", -1, {}, "t"},
    // Both copies kept the old inner text after inner HTML replaced it.
    {"InnerHtmlGivesTheShownText",
     Div("old"),
     {"innerHTML", "D", "&nbsp;a  <b>b</b>\n c<br>d &amp; e", ""},
     ElementKind::kOther,
     "",
     -1,
     {},
     " a b c\nd & e"},
    {"InnerTextIsTakenAsWritten",
     Div("old"),
     {"innerText", "D", "x\ny", ""},
     ElementKind::kOther,
     "",
     -1,
     {},
     "x\ny"},
    {"HiddenInputKeepsLineBreaks",
     Div(""),
     {"outerHTML", "H", "<input id=H type=hidden value=\"a&#10;b\">", ""},
     ElementKind::kValued,
     "a\nb",
     -1,
     {},
     ""},
    {"OuterHtmlOfAnotherElementDropsTheOptions",
     Select(kABC, 1),
     {"outerHTML", "S", "<b id=S>new &lt;text&gt;</b>", ""},
     ElementKind::kOther,
     "",
     -1,
     {},
     "new <text>"},
};

class PageWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PageWriteTest, LeavesTheStateThePageReads) {
  const WriteCase& c = GetParam();
  PageElement element = c.start;
  PageState::ApplyWrite(element, c.write);
  EXPECT_EQ(element.kind, c.kind);
  EXPECT_EQ(element.state.isSelect, c.kind == ElementKind::kSelect);
  EXPECT_EQ(element.state.value, c.value);
  EXPECT_EQ(element.state.selectedIndex, c.selectedIndex);
  EXPECT_EQ(element.state.options, c.options);
  EXPECT_EQ(element.state.innerText, c.innerText);
}

INSTANTIATE_TEST_SUITE_P(Table, PageWriteTest, ::testing::ValuesIn(kWrites),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PageWrite, ClassTitleAndDisabled) {
  PageElement select = Select(kABC, 0);
  PageState::ApplyWrite(select, {"className", "S", "marked", ""});
  PageState::ApplyWrite(select, {"title", "S", "tip", ""});
  PageState::ApplyWrite(select, {"disabled", "S", "true", ""});
  EXPECT_EQ(select.className, "marked");
  EXPECT_EQ(select.title, "tip");
  EXPECT_TRUE(select.disabled);
  PageElement div = Div("");
  PageState::ApplyWrite(div, {"disabled", "D", "true", ""});
  EXPECT_FALSE(div.disabled);  // only a select can be disabled
  PageState::ApplyWrite(select, {"outerHTML", "S",
                                 "<select id=S class=wide title=\"Test &quot;drive&quot;\">"
                                 "<option>C</option></select>",
                                 ""});
  EXPECT_EQ(select.className, "wide");
  EXPECT_EQ(select.title, "Test \"drive\"");
  EXPECT_FALSE(select.disabled);
}

TEST(PageMarkup, WholeSelectsOnly) {
  const auto marked = ParseSelectHtml(
      "<SELECT id=x><option value=\"selected\">a</option><option value=\"b\">b</option></SELECT>");
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->selectedIndex, 0);  // the word in a value is no mark
  const auto empty = ParseSelectHtml("<select id=\"TestDrive\"></select>");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->selectedIndex, -1);
  EXPECT_FALSE(ParseSelectHtml("<div id=\"TestDrive\"><select></select></div>"));
  EXPECT_FALSE(ParseSelectHtml("text <select></select>"));
}

// --- The copy: reports and writes together ---

ReportedElement ReportedSelect(Options options, int index) {
  ReportedElement r;
  r.isSelect = true;
  r.options = std::move(options);
  r.selectedIndex = index;
  r.value = index >= 0 ? r.options[static_cast<std::size_t>(index)] : "";
  return r;
}

ReportedElement ReportedInput(std::string value) {
  ReportedElement r;
  r.lineInput = true;
  r.value = std::move(value);
  return r;
}

class PageStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.SetBindings({"S", "I"});
    state.ApplyReport(Report(0, "start"));
  }
  static PageReport Report(uint64_t applied, std::string note) {
    PageReport r;
    r.ids = {"S", "I", "Holder", "Other"};
    r.bound["S"] = ReportedSelect(kABC, 0);
    r.bound["I"] = ReportedInput(std::move(note));
    r.appliedBatch = applied;
    return r;
  }
  PageState state;
};

TEST_F(PageStateTest, OnlyBoundElementsHaveACopy) {
  EXPECT_TRUE(state.HasElement("Holder"));
  // The double gave every element of its page a copy; the page reports bound ones only.
  EXPECT_EQ(state.Find("Holder"), nullptr);
  ASSERT_NE(state.Find("I"), nullptr);
  EXPECT_EQ(state.Find("I")->value, "start");
  EXPECT_FALSE(state.HasElement("Nope"));
  state.Write({"value", "Nope", "x", ""});  // the page skips it
  EXPECT_FALSE(state.HasElement("Nope"));
}

TEST_F(PageStateTest, AReportKeepsTheWritesThePageHadNotRun) {
  state.Write({"value", "I", "mine", ""});
  state.Write({"selectedIndex", "S", "2", ""});
  const uint64_t batch = state.CloseBatch();
  state.Write({"value", "S", "b", ""});  // the next batch, not sent yet
  // The page reports before it ran them (the user typed): the GTK copy took
  // the report alone and lost the writes until the page's next answer.
  state.ApplyReport(Report(batch - 1, "typed"));
  EXPECT_EQ(state.Find("I")->value, "mine");
  EXPECT_EQ(state.Find("S")->selectedIndex, 1);
  // The page ran the first batch: its account stands, the later write on top.
  PageReport ran = Report(batch, "typed after");
  ran.bound["S"] = ReportedSelect(kABC, 2);
  state.ApplyReport(ran);
  EXPECT_EQ(state.Find("I")->value, "typed after");
  EXPECT_EQ(state.Find("S")->selectedIndex, 1);
  EXPECT_EQ(state.Find("S")->value, "b");
}

TEST_F(PageStateTest, OuterHtmlUnderAnotherIdTakesTheElementAway) {
  state.Write({"outerHTML", "S", "<select id=S><option>x</option></select>", ""});
  EXPECT_TRUE(state.HasElement("S"));
  EXPECT_EQ(state.Find("S")->options, (Options{"x"}));
  // The GTK copy and the double both kept the element under its old id.
  state.Write({"outerHTML", "S", "<select id=T><option>x</option></select>", ""});
  EXPECT_FALSE(state.HasElement("S"));
  EXPECT_EQ(state.Find("S"), nullptr);
  state.Write({"outerHTML", "Other", "plain text", ""});
  EXPECT_FALSE(state.HasElement("Other"));
}

TEST_F(PageStateTest, WritesToAPageThatNeverAnswersDoNotPileUp) {
  state.Reset();  // a page without the bridge: no report, no ids
  for (int i = 0; i < 3; ++i) state.Write({"value", "I", "lost", ""});
  state.ApplyReport(Report(0, "late"));
  EXPECT_EQ(state.Find("I")->value, "late");
}

TEST_F(PageStateTest, ANewDocumentKeepsOnlyTheWritesNotYetSent) {
  state.Write({"value", "I", "for the old page", ""});
  state.CloseBatch();
  state.Write({"value", "I", "for the new page", ""});
  const uint64_t oldDocument = state.Document();
  state.Reset();
  EXPECT_NE(state.Document(), oldDocument);  // the old page's answers are stale now
  EXPECT_FALSE(state.HasElement("I"));
  EXPECT_EQ(state.Find("I"), nullptr);
  state.ApplyReport(Report(0, "loaded"));
  EXPECT_EQ(state.Find("I")->value, "for the new page");
}

TEST_F(PageStateTest, AReadStaysValidAcrossReports) {
  const ElementState* read = state.Find("I");
  state.ApplyReport(Report(0, "again"));
  EXPECT_EQ(read, state.Find("I"));
  EXPECT_EQ(read->value, "again");
  PageReport without = Report(0, "");
  without.bound.erase("I");
  state.ApplyReport(without);
  EXPECT_EQ(state.Find("I"), nullptr);
}

}  // namespace
}  // namespace vqx::platform
