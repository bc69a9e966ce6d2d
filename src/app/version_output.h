#pragma once
// `lomvara --version` is answered before Qt starts, so that it needs no display.

#include <string_view>

// Shows the one line `--version` answers with, the platform's way.
void ShowVersionLine(std::string_view line);
