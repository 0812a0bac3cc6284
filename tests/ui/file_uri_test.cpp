/*
 * Checks that FileUriFromPath and PathFromFileUri undo each other on paths with reserved and
 * non-ASCII characters, and that decoding refuses other schemes, foreign hosts and broken escapes.
 */
#include "platform/file_uri.h"

#include <gtest/gtest.h>

namespace vqx::platform {
namespace {

TEST(FileUri, EscapesWhatWouldBreakTheUri) {
  struct Case {
    const char* path;
    const char* uri;
  };
  for (const Case& c : {
           Case{"/opt/vqx/VqxResource/dialog/Main.html",
                "file:///opt/vqx/VqxResource/dialog/Main.html"},
           Case{"/home/a b/Main.html", "file:///home/a%20b/Main.html"},
           Case{"/tmp/#1/x?y%z.html", "file:///tmp/%231/x%3Fy%25z.html"},
           Case{"/tmp/Ä/ü.html", "file:///tmp/%C3%84/%C3%BC.html"},
       }) {
    EXPECT_EQ(FileUriFromPath(c.path), c.uri);
    EXPECT_EQ(PathFromFileUri(c.uri).value_or("<none>"), c.path);
  }
}

TEST(FileUri, RejectsOtherUris) {
  EXPECT_FALSE(PathFromFileUri("http://example.invalid/Main.html"));
  EXPECT_FALSE(PathFromFileUri("file://host/x"));
  EXPECT_FALSE(PathFromFileUri("file:///bad%2"));
  EXPECT_FALSE(PathFromFileUri("file:///bad%zz"));
  // The host localhost is accepted, and the fragment is no part of the path.
  EXPECT_EQ(PathFromFileUri("file://localhost/a/b.html#top").value_or(""), "/a/b.html");
}

}  // namespace
}  // namespace vqx::platform
