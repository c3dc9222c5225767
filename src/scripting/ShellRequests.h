#pragma once

// Requests to the system's shell: run or open a file or an address. The shell
// is handed the file as one item, never a command line to interpret, so no
// text a script or a record holds is ever run as a command.

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <vector>

/// The file was not found; the alert names it.
constexpr int32_t kShellFileNotFound = 100;
/// Any other failure of the shell.
constexpr int32_t kShellFailed = 3;

/// Runs the request with the verb ("open", "print"; empty for the default) on
/// the file with the parameters, in the directory, shown as `show` says. With a
/// wait time (milliseconds) the started process is waited for that long; with
/// none the process is let go at once. Error 0 on success; 100 when the shell
/// found no file (its alert's ^1 is the file, or a text that says none was
/// named); 3 for every other failure.
void ShellExecuteWithError(Quarn::DBError& error, const Quarn::unistring& verb, const Quarn::unistring& file,
                           const Quarn::unistring& parameters, const Quarn::unistring& directory, int show,
                           uint32_t waitMilliseconds);

/// Opens the path with the verb "open", the parameters (none: a null list)
/// joined by single blanks, shown normally and not waited for. A path with no
/// platform form (a hosted file) is not found (100).
void ShellOpenPath(Quarn::DBError& error, const Quarn::UniversalPath& path,
                   const std::vector<Quarn::unistring>* parameters);

/// Starts the program with the parameters as its arguments, in the directory,
/// not waited for. The parameters are split as a command line's words (quotes
/// hold a word together); no shell reads them, so nothing in them is run. 0
/// once it started; 100 when the program is not found (the alert names it); 3
/// for parameters with a quote left open and any other failure.
void StartProgramWithError(Quarn::DBError& error, const Quarn::unistring& program,
                           const Quarn::unistring& parameters, const Quarn::unistring& directory);

/// Hands a web, mail or telephone address (http, https, mailto, tel) to the
/// desktop's program for it, as one argument no shell reads. 0 once handed
/// on; 3 for any other address or when no program takes it.
void ShellOpenAddress(Quarn::DBError& error, const Quarn::unistring& address);
