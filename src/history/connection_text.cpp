#include "history/connection_text.h"

#include <cctype>
#include <string_view>

namespace vqx::history {
namespace {

constexpr std::string_view HIDDEN = "***";

bool StartsWithCaseless(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool IsUri(std::string_view text) {
  return StartsWithCaseless(text, "postgresql://") || StartsWithCaseless(text, "postgres://");
}

// postgresql://user:secret@host/db?password=secret&sslmode=require
std::string ShownUri(const std::string& uri) {
  const size_t authority = uri.find("://") + 3;
  const size_t authorityEnd = uri.find_first_of("/?", authority);
  const size_t end = authorityEnd == std::string::npos ? uri.size() : authorityEnd;
  // The user part ends at the last '@' of the authority: an '@' in a
  // password must be percent-encoded, but a careless one is hidden too.
  const size_t at = uri.rfind('@', end == 0 ? 0 : end - 1);
  std::string shown;
  if (at != std::string::npos && at >= authority) {
    const size_t colon = uri.find(':', authority);
    if (colon != std::string::npos && colon < at) {
      shown = uri.substr(0, colon + 1) + std::string(HIDDEN) + uri.substr(at, end - at);
    } else {
      shown = uri.substr(0, end);
    }
  } else {
    shown = uri.substr(0, end);
  }
  if (end == uri.size()) return shown;
  const size_t query = uri.find('?', end);
  shown += uri.substr(end, (query == std::string::npos ? uri.size() : query) - end);
  if (query == std::string::npos) return shown;
  shown += '?';
  size_t pos = query + 1;
  bool first = true;
  while (pos <= uri.size()) {
    size_t amp = uri.find('&', pos);
    if (amp == std::string::npos) amp = uri.size();
    const std::string_view param(uri.data() + pos, amp - pos);
    if (!first) shown += '&';
    first = false;
    if (StartsWithCaseless(param, "password=")) {
      shown += "password=";
      shown += HIDDEN;
    } else {
      shown += param;
    }
    pos = amp + 1;
  }
  return shown;
}

// host=db.lab user=vqx password='it''s secret' dbname=runs
std::string ShownKeywords(const std::string& text) {
  std::string shown;
  size_t pos = 0;
  while (pos < text.size()) {
    // Spaces between pairs are kept as written.
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
      shown += text[pos++];
    }
    if (pos >= text.size()) break;
    size_t keyEnd = pos;
    while (keyEnd < text.size() && text[keyEnd] != '=' &&
           !std::isspace(static_cast<unsigned char>(text[keyEnd]))) {
      ++keyEnd;
    }
    const std::string key = text.substr(pos, keyEnd - pos);
    shown += key;
    pos = keyEnd;
    // libpq allows spaces around '='.
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
      shown += text[pos++];
    }
    if (pos >= text.size() || text[pos] != '=') continue;
    shown += text[pos++];
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
      shown += text[pos++];
    }
    // The value: up to a space outside quotes. libpq escapes a quote inside
    // a quoted value with a backslash; a value it would refuse (two quoted
    // parts side by side) is still taken whole, so no part of it shows.
    const size_t valueStart = pos;
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) {
      if (text[pos] == '\\' && pos + 1 < text.size()) {
        pos += 2;
      } else if (text[pos] == '\'') {
        ++pos;
        while (pos < text.size() && text[pos] != '\'') {
          if (text[pos] == '\\' && pos + 1 < text.size()) ++pos;
          ++pos;
        }
        if (pos < text.size()) ++pos;  // the closing quote
      } else {
        ++pos;
      }
    }
    std::string lowerKey;
    for (const char c : key) lowerKey += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowerKey == "password") {
      shown += HIDDEN;
    } else {
      shown += text.substr(valueStart, pos - valueStart);
    }
  }
  return shown;
}

}  // namespace

std::string ShownConnection(const std::string& connection) {
  return IsUri(connection) ? ShownUri(connection) : ShownKeywords(connection);
}

bool IsServerConnection(const std::string& text) {
  if (IsUri(text)) return true;
  // A path never holds "key=" before its first '/'; a connection string does.
  const size_t eq = text.find('=');
  const size_t slash = text.find('/');
  return eq != std::string::npos && eq > 0 && (slash == std::string::npos || eq < slash);
}

}  // namespace vqx::history
