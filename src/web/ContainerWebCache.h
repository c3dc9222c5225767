#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

/// The files a container's web page refers to: a page in the browser control
/// can show only files on disk, so what it shows is written to the shared
/// cache folder first and named by its bytes, each written once.
namespace ContainerWebCache {

/// Text placed in a page, between tags or inside a quoted attribute: both
/// quotes, "<", ">" and "&" as entities, so a stored file name stays text.
Quarn::unistring CleanupForHTML(const Quarn::unistring& text);

/// A local file's address: "file://" and the path, every byte an address
/// cannot carry as it is percent-encoded.
std::string FileAddress(const std::filesystem::path& path);

/// A name from record data made a name inside the cache folder: its last
/// component only; empty when nothing usable is left ("", ".", "..").
std::string SafeCacheName(const std::string& name);

/// The name the bytes are kept under: the prefix, the checksum of the bytes
/// in hex, "_" and the suffix.
std::string CacheFileName(const std::string& suffix, const std::vector<uint8_t>& bytes);

/// Writes the bytes to the shared cache folder unless a file of their name
/// is there, and gives its address. A suffix naming another folder is
/// refused (kInvalidRequest). The file is written beside its name and then
/// renamed, so that a failed write never leaves a short file that would be
/// taken for the whole one.
Quarn::DBError WriteBufferToWebCache(const std::string& suffix, const std::vector<uint8_t>& bytes,
                                     std::string& address);

} // namespace ContainerWebCache
