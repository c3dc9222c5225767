#pragma once

#include <string>

namespace SessionBus {

enum class StartResult {
    kStarted = 0,
    /// No such program, or it is not where its path says.
    kNotFound,
    /// The parameters cannot be read as words (a quote left open).
    kBadParameters,
    /// The program was found but could not be started.
    kFailed,
};

/// Starts a program and lets it go (it is not waited for). The parameters
/// are split into its arguments as a command line's words are: blanks part
/// them, quotes hold words together, and nothing else in them means anything
/// (no variables, no commands, no separators), since no shell ever reads
/// them. A program named without a folder is looked for on the PATH. With an
/// error text, GLib's message on failure.
StartResult StartProgram(const std::string& program, const std::string& parameters, const std::string& directory,
                         std::string* error = nullptr);

} // namespace SessionBus
