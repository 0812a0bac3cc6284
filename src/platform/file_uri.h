#pragma once
// File URIs for local pages: every byte outside the unreserved set and "/" is
// percent-encoded, so folders with spaces, "#", "?" or "%" in their names stay
// one path.

#include <optional>
#include <string>

namespace vqx::platform {

// "/opt/My #1/Main.html" -> "file:///opt/My%20%231/Main.html". A relative path
// is taken as it stands (the caller passes absolute paths).
std::string FileUriFromPath(const std::string& path);

// The path of a "file://" URI with an empty or "localhost" host; nullopt for
// other URIs or a malformed escape.
std::optional<std::string> PathFromFileUri(const std::string& uri);

}  // namespace vqx::platform
