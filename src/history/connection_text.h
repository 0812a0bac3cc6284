#pragma once
// A shared store's connection string as it may be shown: in a message, a
// warning, the history listing. libpq takes two forms, "key=value ..." and
// postgresql:// URIs; both can carry a password, which is never shown.

#include <string>

namespace vqx::history {

// `connection` with every password replaced by "***": the value of a
// password key (quoted or not), the password of a URI's user part and a
// password= parameter of its query. Everything else is kept as written.
std::string ShownConnection(const std::string& connection);

// Whether `text` names a shared server rather than a file: a postgresql://
// or postgres:// URI, or a key=value connection string.
bool IsServerConnection(const std::string& text);

}  // namespace vqx::history
