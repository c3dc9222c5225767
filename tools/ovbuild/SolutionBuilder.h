#pragma once

#include "RecordTable.h"
#include "SolutionDescription.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ovbuild {

/// A description with everything it names, read and checked before any
/// database file is made.
struct SolutionSource {
    Solution solution;
    std::vector<RecordTable> records;          // one for each of solution.records
    std::map<std::string, std::string> images; // picture name -> the file's bytes
    std::map<std::string, std::string> imagePaths; // picture name -> the file's path
    /// The pictures the themes draw, by the name their lines give.
    std::map<std::string, std::string> pictures;
};

/// Reads the description at `path`, the records files beside it, the
/// pictures the records name (in the images folder beside it) and those the
/// themes name (beside it). Every problem
/// is added as "file:line: problem" (line 0 when the whole file is meant).
bool LoadSolution(const std::string& path, SolutionSource& source, std::vector<std::string>& problems);

/// Creates the database file at `path` (which must not exist) and writes the
/// solution into it: schema, value lists, accounts, layouts, scripts, then the
/// records in one transaction. On failure the problem is set; the caller
/// removes what was left. Without `autoLogin` no account logs in on its own,
/// so that every open asks for an account. A `formatsLanguage` other than 0
/// records that the file's numbers, dates and times were made in that
/// language's formats (a language number as files store it).
bool WriteSolutionFile(const SolutionSource& source, const std::string& path, std::string& problem,
                       bool autoLogin = true, int32_t formatsLanguage = 0);

/// The whole build: loads the description and writes its file to `output`
/// through a temporary file beside it, renamed into place only when
/// everything succeeded. An existing output is refused unless `force` is set.
/// A `formatVersion` other than 0 writes the file in that older version's
/// stored form (IsOlderFormVersion), as a file to be converted.
bool BuildSolution(const std::string& description, const std::string& output, bool force,
                   std::vector<std::string>& problems, bool autoLogin = true, int32_t formatsLanguage = 0,
                   uint16_t formatVersion = 0);

} // namespace ovbuild
