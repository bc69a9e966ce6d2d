#include "version_output.h"

#include <iostream>

void ShowVersionLine(std::string_view line) {
    std::cout << line << '\n';
}
