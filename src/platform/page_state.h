#pragma once
// The program's copy of its page: which elements exist and the state of the
// bound ones, kept by the page's own reports and by the program's writes. The
// page runs elsewhere (WebKit's web process), so a write changes the copy at
// once by the rules the page will apply, and a report replaces the copy with
// the page's own account plus the writes the page had not yet run.
//
// The rules are the page's: the GTK window keeps its copy here, and the test
// double of the window runs its page's writes through ApplyWrite, so both
// answer a read the way WebKit would.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/html_window.h"

namespace vqx::platform {

// One element write, in the order the program made it.
struct PageWrite {
  std::string op;  // "innerHTML", "outerHTML", "innerText", "className", "title",
                   // "value", "selectedIndex", "disabled" ("true"/"false"), "style"
  std::string id;
  std::string value;
  std::string name;  // the CSS property of "style"
};
std::string OpName(ElementProperty property);

// What kind of element it is, as far as its value goes.
enum class ElementKind {
  kOther,      // no value (div, span, td, ...)
  kLineInput,  // a one-line input: its value never holds a line break
  kValued,     // another element with a string value (textarea, hidden input, button)
  kSelect,
};

// The state of one element as the rules see it.
struct PageElement {
  ElementKind kind = ElementKind::kOther;
  ElementState state;  // what a read of a bound element returns
  std::string className;
  std::string title;
  bool disabled = false;  // selects only
};

// The page's report of one bound element.
struct ReportedElement {
  bool isSelect = false;
  bool lineInput = false;
  std::optional<std::string> value;  // absent: the element has no value
  int selectedIndex = -1;
  std::vector<std::string> options;
  std::string innerText;
};

// One report of the page: its ids, its bound elements, and how many write
// batches it had run when it reported.
struct PageReport {
  std::vector<std::string> ids;
  std::map<std::string, ReportedElement> bound;
  uint64_t appliedBatch = 0;
};

// The options of select markup (a whole select, or its inner HTML) and the
// option the page selects in it: the last one marked selected, else the first
// one not disabled, else the first; none in a list box (multiple, size > 1).
struct SelectShape {
  std::vector<std::string> options;
  int selectedIndex = -1;
};
SelectShape ParseOptions(const std::string& html, bool listBox = false);
// For markup that is a whole select element; nullopt for any other markup.
std::optional<SelectShape> ParseSelectHtml(const std::string& html);
// The first element of markup: its tag name (lower case) and its id.
struct ElementTag {
  std::string name;
  std::optional<std::string> id;
};
std::optional<ElementTag> FirstElementTag(const std::string& html);
// The text a page shows for markup (innerText): tags dropped, <br> a line
// break, entities decoded, white space collapsed; CSS is not known here.
std::string TextOfHtml(const std::string& html);

class PageState {
 public:
  // Only bound elements keep their state; the others are known by id.
  void SetBindings(std::vector<std::string> boundIds);
  // A new document: nothing is known of it until it reports. Writes not yet
  // sent stay and reach the new document.
  void Reset();
  // The page's account replaces the copy; the writes of later batches (the
  // page had not run them yet) are applied over it again.
  void ApplyReport(const PageReport& report);
  // A write made now, which the next batch carries to the page.
  void Write(const PageWrite& write);
  // Closes the batch of the writes made since the last one; returns its number.
  uint64_t CloseBatch();
  // Which document the copy is of: changes with every Reset.
  uint64_t Document() const { return document_; }

  bool HasElement(const std::string& id) const { return ids_.count(id) != 0; }
  const ElementState* Find(const std::string& id) const;

  // One write on one element, as the page runs it.
  static void ApplyWrite(PageElement& element, const PageWrite& write);

 private:
  struct Pending {
    uint64_t batch = 0;
    PageWrite write;
  };
  void Apply(const PageWrite& write);

  std::vector<std::string> boundIds_;
  std::set<std::string> ids_;
  std::map<std::string, PageElement> elements_;  // bound ids the page has
  std::vector<Pending> pending_;                 // made, not yet in a report
  uint64_t nextBatch_ = 1;
  uint64_t document_ = 0;
};

}  // namespace vqx::platform
