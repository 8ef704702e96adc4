#pragma once

#include <optional>
#include <string>

namespace fixlog::exporter {

// The browser that prints: `given` when not empty (a path, or a name looked
// up on PATH), else the first of chromium, chromium-browser, google-chrome
// on PATH. Empty when there is none.
std::optional<std::string> findBrowser(const std::string& given);

// Prints an HTML page to PDF with headless Chromium, run as a child with its
// arguments as a vector (no shell) in a fresh profile of a temporary
// directory, without network services, and killed if it has not finished in
// `timeoutSeconds`. The PDF goes to `outputPath`, or to our standard output
// when it is empty. Returns an error text, or nothing when the PDF was written.
std::optional<std::string> printPdf(const std::string& html, const std::string& outputPath,
                                    const std::string& browser, int timeoutSeconds = 180);

}  // namespace fixlog::exporter
