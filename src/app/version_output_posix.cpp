#include "version_output.h"

#include <cstdio>

// Through stdio rather than iostreams: <iostream> would set up its streams and locale at every
// start of the window, for an answer given only on request.
void ShowCommandLineAnswer(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}
