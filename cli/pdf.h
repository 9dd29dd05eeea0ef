// An HTML page printed to PDF by headless Chromium, where it is installed.
#pragma once

#include <string>

namespace hartdd {

// Prints `html` to the PDF file `path` (replaced atomically) with the Chromium named by
// $HARTDD_CHROMIUM, else /usr/bin/chromium. Raises std::runtime_error when there is none or it
// fails; `path` is then untouched.
void PrintToPdf(const std::string& html, const std::string& path);

}  // namespace hartdd
