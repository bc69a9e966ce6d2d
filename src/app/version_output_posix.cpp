/*
 * Writes the answer to standard output and ends it with a line feed.
 */
#include "version_output.h"

#include <iostream>

void ShowCommandLineAnswer(std::string_view text) {
    std::cout << text << '\n';
}
