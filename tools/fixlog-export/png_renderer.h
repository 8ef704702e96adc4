#pragma once

#include <optional>
#include <string>

namespace fixlog::exporter {

// Renders an SVG document to PNG with librsvg's rsvg-convert, run as a child
// process with its arguments as a vector (no shell): the PNG goes to
// `outputPath`, or to our standard output when it is empty. Returns an error
// text, or nothing when the PNG was written.
std::optional<std::string> renderPng(const std::string& svg, const std::string& outputPath,
                                     const std::string& program = "rsvg-convert");

}  // namespace fixlog::exporter
