#pragma once

#include "basekit/unistring.h"

#include <vector>

/// One path of the program's command line: its folder (ending with the separator)
/// and its file name; folder followed by name is the full path.
struct CommandLinePath {
    Quarn::unistring folder;
    Quarn::unistring name;
    bool valid{false};
    Quarn::unistring FullPath() const { return folder + name; }
};

/// The longest path the command line may name, in characters.
constexpr size_t kMaxCommandLinePath = 259;

/// Counts the file paths of a command line; `hasSwitch` tells whether the "/p"
/// switch was given (paths are then read after it).
///
/// The command line is read as this platform writes it: one argument per word,
/// blanks inside double quotes belonging to the word, and a double quote that is
/// part of a path escaped with a backslash. A word that is not one of the
/// program's switches ("/p", "/regserver", "/Embedding", "/Automation", any case,
/// or a word that begins with "-") is a path; a relative one is read from the
/// working folder. A path that ends with the separator names a folder and is not
/// counted.
void CountCommandLinePaths(const Quarn::unistring& commandLine, bool& hasSwitch, int& count);
/// Path n (from 1), in full. An empty, invalid record when there are fewer paths,
/// or when the full path is longer than kMaxCommandLinePath.
void ExtractCommandLinePath(int n, CommandLinePath& record, const Quarn::unistring& commandLine);
/// Every path of the command line, including the invalid records of over-long ones.
std::vector<CommandLinePath> ExtractCommandLinePaths(const Quarn::unistring& commandLine);
/// True when the command line's first argument is an address of the program's
/// scheme "OVP://" (any case): such a command line opens its addresses instead
/// of files.
bool IsProductAddressCommandLine(const Quarn::unistring& commandLine);
/// The arguments that are addresses of the program's scheme, in order; they are
/// never read as paths.
std::vector<Quarn::unistring> ExtractCommandLineAddresses(const Quarn::unistring& commandLine);
