// The escaping of texts into the page's script. Input: texts separated by NUL
// bytes (the last one is also used whole, NULs included).
// Holds: no crash; every literal is one JavaScript string literal without a
// line terminator, control character or '<' in it, and decodes back to its
// text (invalid UTF-8 to valid UTF-8); an array decodes to its texts. The
// select and markup readers of the page's copy take any text.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/gtk/page_script.h"
#include "platform/page_state.h"
#include "platform/utf8.h"
#include "utf8.h"

namespace {

using vqx::fuzz::Utf8At;
using vqx::platform::AppendUtf8;
using vqx::fuzz::ValidUtf8;
using vqx::platform::gtk::JsString;
using vqx::platform::gtk::JsStringArray;

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the JavaScript string literal at js[at] as an engine would (the
// escapes of ECMAScript strings; UTF-16 surrogate pairs joined) and moves
// `at` past its closing quote.
std::string DecodeLiteral(const std::string& js, std::size_t& at) {
  FUZZ_CHECK(at < js.size() && js[at] == '"');
  ++at;
  std::string out;
  uint32_t pendingHigh = 0;
  auto emit = [&](uint32_t unit) {
    if (pendingHigh != 0) {
      FUZZ_CHECK(unit >= 0xDC00 && unit <= 0xDFFF);  // a lone surrogate is no text
      AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
      pendingHigh = 0;
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      pendingHigh = unit;
    } else {
      FUZZ_CHECK(!(unit >= 0xDC00 && unit <= 0xDFFF));
      AppendUtf8(out, unit);
    }
  };
  for (;;) {
    FUZZ_CHECK(at < js.size());  // unterminated
    uint32_t cp = 0;
    const std::size_t n = Utf8At(js, at, cp);
    FUZZ_CHECK(n != 0);  // the script itself is valid UTF-8
    if (cp == '"') {
      ++at;
      break;
    }
    FUZZ_CHECK(cp >= 0x20 && cp != 0x7F && cp != 0x2028 && cp != 0x2029 && cp != '<');
    if (cp != '\\') {
      emit(cp);
      at += n;
      continue;
    }
    FUZZ_CHECK(at + 1 < js.size());
    const char e = js[at + 1];
    at += 2;
    switch (e) {
      case 'n':
        emit('\n');
        break;
      case 'r':
        emit('\r');
        break;
      case 't':
        emit('\t');
        break;
      case 'b':
        emit('\b');
        break;
      case 'f':
        emit('\f');
        break;
      case 'v':
        emit('\v');
        break;
      case '"':
      case '\'':
      case '\\':
      case '/':
        emit(static_cast<unsigned char>(e));
        break;
      case 'x':
      case 'u': {
        const std::size_t digits = e == 'x' ? 2 : 4;
        FUZZ_CHECK(at + digits <= js.size());
        uint32_t unit = 0;
        for (std::size_t k = 0; k < digits; ++k) {
          const int h = Hex(js[at + k]);
          FUZZ_CHECK(h >= 0);
          unit = unit * 16 + static_cast<uint32_t>(h);
        }
        at += digits;
        emit(unit);
        break;
      }
      default:
        FUZZ_CHECK(false);  // no other escape is ever written
    }
  }
  FUZZ_CHECK(pendingHigh == 0);
  return out;
}

std::string Decoded(const std::string& js) {
  std::size_t at = 0;
  std::string text = DecodeLiteral(js, at);
  FUZZ_CHECK(at == js.size());
  return text;
}

void CheckText(const std::string& text) {
  const std::string decoded = Decoded(JsString(text));
  FUZZ_CHECK(ValidUtf8(decoded));
  if (ValidUtf8(text)) FUZZ_CHECK(decoded == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string whole(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  std::size_t start = 0;
  for (std::size_t nul; (nul = whole.find('\0', start)) != std::string::npos; start = nul + 1) {
    texts.push_back(whole.substr(start, nul - start));
  }
  texts.push_back(whole.substr(start));

  CheckText(whole);
  for (const std::string& text : texts) CheckText(text);

  const std::string array = JsStringArray(texts);
  FUZZ_CHECK(!array.empty() && array.front() == '[' && array.back() == ']');
  std::size_t at = 1;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) {
      FUZZ_CHECK(array[at] == ',');
      ++at;
    }
    const std::string decoded = DecodeLiteral(array, at);
    if (ValidUtf8(texts[i])) FUZZ_CHECK(decoded == texts[i]);
  }
  FUZZ_CHECK(at + 1 == array.size());

  // The window's copy of the page reads the markup it writes; any text must
  // leave it whole.
  vqx::platform::ParseSelectHtml(whole);
  vqx::platform::TextOfHtml(whole);
  return 0;
}
