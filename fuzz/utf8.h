#pragma once
// UTF-8 as the fuzz targets judge it, written apart from the code under test.

#include <cstdint>
#include <string>

namespace vqx::fuzz {

// The code point of the valid UTF-8 sequence at s[i] and its length; 0 when
// there is none (overlong forms, surrogates and values past U+10FFFF included).
inline std::size_t Utf8At(const std::string& s, std::size_t i, uint32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  const std::size_t n = c < 0x80             ? 1
                        : (c & 0xE0) == 0xC0 ? 2
                        : (c & 0xF0) == 0xE0 ? 3
                        : (c & 0xF8) == 0xF0 ? 4
                                             : 0;
  if (n == 0 || i + n > s.size()) return 0;
  cp = n == 1 ? c : c & (0x7Fu >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

inline bool ValidUtf8(const std::string& s) {
  uint32_t cp = 0;
  for (std::size_t i = 0, n = 0; i < s.size(); i += n) {
    if ((n = Utf8At(s, i, cp)) == 0) return false;
  }
  return true;
}

}  // namespace vqx::fuzz
