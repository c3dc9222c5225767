#pragma once

#include <cstdint>
#include <string>

namespace ovbuild {

/// Whether a file can be written in the stored form of `version`: 7, 11 and
/// 1200 to 1207 (1208 is the current form).
bool IsOlderFormVersion(int32_t version);

/// Rewrites the closed file at `path`, written in the current form, into the
/// stored form of an older version: its version stamp and, below 1203, the
/// single flag word its scripts kept in place of their member flags; below
/// 1200 the node of the base-directory list those versions kept. On failure
/// the problem is set.
bool WriteOlderForm(const std::string& path, uint16_t version, std::string& problem);

} // namespace ovbuild
