/*
 * Checks the script text the GTK pages are given and the labels of the GTK menu bar. JsString is
 * tested on its own first, then BridgeScript, ApplyWritesScript and StyleSheetHrefScript are
 * searched for the escaped forms it yields, so a value pasted in raw would show up. No page or
 * display is used: each test calls a function and compares the returned text.
 */
#include "platform/gtk/page_script.h"

#include <gtest/gtest.h>

#include "platform/gtk/gtk_menu_bar.h"

namespace vqx::platform::gtk {
namespace {

TEST(PageScript, StringLiteralsEscapeEverythingThatCouldEndThem) {
  struct Case {
    std::string text;
    std::string literal;
  };
  for (const Case& c : {
           Case{"plain", "\"plain\""},
           Case{"say \"hi\"", "\"say \\\"hi\\\"\""},
           Case{"back\\slash", "\"back\\\\slash\""},
           Case{"two\nlines\r\t", "\"two\\nlines\\r\\t\""},
           Case{"</script><b>&", "\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\""},
           Case{"\x01\x7f", "\"\\u0001\\u007f\""},
           Case{"\xE2\x80\xA8|\xE2\x80\xA9", "\"\\u2028|\\u2029\""},
           Case{"Gr\xC3\xBC\xC3\x9F"
                "e \xE6\x97\xA5",
                "\"Gr\xC3\xBC\xC3\x9F"
                "e \xE6\x97\xA5\""},
           Case{"bad \xC3 end", "\"bad \\ufffd end\""},
           Case{"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a lone surrogate
           Case{"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
       }) {
    EXPECT_EQ(JsString(c.text), c.literal);
  }
}

TEST(PageScript, BindingsEnterTheScriptAsLiterals) {
  const std::string script = BridgeScript({"Test\"Drive"}, {"All", "</script>"});
  EXPECT_NE(script.find("const BOUND = [\"Test\\\"Drive\"];"), std::string::npos);
  EXPECT_NE(script.find("const CLICKS = [\"All\",\"\\u003c/script\\u003e\"];"), std::string::npos);
}

TEST(PageScript, WritesKeepTheirOrderAndEscaping) {
  const std::string script =
      ApplyWritesScript(7, {{"innerHTML", "Message", "&nbsp;\"x\"", ""},
                            {"style", "Box", "-150px", "background-position-x"}});
  const auto first = script.find("Message");
  const auto second = script.find("Box");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(script.find("apply(7,"), std::string::npos);
  EXPECT_NE(script.find("\\u0026nbsp;\\\"x\\\""), std::string::npos);
  // Searches for the unescaped form: a correct literal has a backslash between a and the quote.
  EXPECT_EQ(StyleSheetHrefScript("a\"b").find("a\"b"), std::string::npos);
}

TEST(GtkMenuBar, MnemonicLabels) {
  EXPECT_EQ(GtkMnemonicLabel("&File"), "_File");
  EXPECT_EQ(GtkMnemonicLabel("A&&B"), "A&B");
  // GTK takes a single underscore as the mnemonic mark, so one in the name must be doubled.
  EXPECT_EQ(GtkMnemonicLabel("snake_case"), "snake__case");
  EXPECT_EQ(GtkMnemonicLabel("Sprache(&Language)"), "Sprache(_Language)");
  EXPECT_EQ(GtkMnemonicLabel("end&"), "end");
}

}  // namespace
}  // namespace vqx::platform::gtk
