#pragma once
// vqx-cli's picture of a result (--svg): the main window's page drawn as SVG,
// with the settings above the grid of tests, the read and write score of each
// beside its meter, the drive and settings line and the comment below.

#include <string>
#include <string_view>

#include "cli/result_format.h"

namespace vqx::cli {

// The whole SVG document. Each score is the group with the page element's id
// ("SequentialRead" ...), holding its figure as the page shows it and, as its
// title, the exact value ("%.3f MB/s", as the JSON's score).
std::string ResultSvg(const RunSummary& summary);

// Text for an SVG (XML 1.0) element or attribute: markup characters as
// entities, control characters (which XML cannot hold) dropped, a line break
// as a space, and bytes that are not UTF-8 as U+FFFD.
std::string XmlText(std::string_view text);

}  // namespace vqx::cli
