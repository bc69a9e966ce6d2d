#pragma once
// `lomvara --version` and `lomvara --help` are answered before Qt starts, so that they need
// no display.

#include <string_view>

// Shows the text `--version` or `--help` answers with, the platform's way.
void ShowCommandLineAnswer(std::string_view text);
