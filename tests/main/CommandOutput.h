#pragma once

// What a tool the tests call (pdftotext, pdfinfo, pdftoppm...) writes to its
// standard output; empty when it could not be started.
#include <cstdio>
#include <string>

inline std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}
