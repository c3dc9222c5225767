/*
 * Turns text, paths and bytes into what a page can hold: entities for text, percent-encoded
 * addresses for paths, and files in the shared cache folder for bytes. WriteBufferToWebCache
 * checks the suffix, derives the file name from the checksum of the bytes, writes the file if it
 * is missing and hands back its address. No state is kept between calls; the folder itself records
 * what has been written.
 */
#include "web/ContainerWebCache.h"

#include "dbcore/DBBinaryData.h"
#include "dbcore/DBFileThumbnails.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace ContainerWebCache {
namespace {

constexpr const char* kCacheFilePrefix = "OVTMP";

bool IsPlainAddressByte(unsigned char c) {
    return std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
}

} // namespace

Quarn::unistring CleanupForHTML(const Quarn::unistring& text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&#39;"; break;
        default: out += c; break;
        }
    }
    return Quarn::unistring(out);
}

std::string FileAddress(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : path.string()) {
        if (IsPlainAddressByte(c)) {
            address += char(c);
            continue;
        }
        address += '%';
        address += kHex[c >> 4];
        address += kHex[c & 0xF];
    }
    return address;
}

std::string SafeCacheName(const std::string& name) {
    // Either separator ends a component: names come from files of any desktop.
    const size_t cut = name.find_last_of("/\\");
    // "a/b.png" gives "b.png"; "a/" ends in a separator and gives an empty name.
    std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    if (base.empty() || base == "." || base == "..") return {};
    return base;
}

std::string CacheFileName(const std::string& suffix, const std::vector<uint8_t>& bytes) {
    std::string checksum = Quarn::ThumbnailChecksum(bytes);
    for (char& c : checksum)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return std::string(kCacheFilePrefix) + checksum + "_" + suffix;
}

Quarn::DBError WriteBufferToWebCache(const std::string& suffix, const std::vector<uint8_t>& bytes,
                                     std::string& address) {
    address.clear();
    // An empty suffix needs its own test, because SafeCacheName returns it unchanged.
    if (suffix.empty() || SafeCacheName(suffix) != suffix) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    const std::string folderText = Quarn::DBBinaryData::GetSharedCachePath().GetPlatformFormat();
    if (folderText.empty()) return Quarn::DBError(Quarn::DBError::kFileNotFound);
    const std::filesystem::path folder(folderText);
    const std::filesystem::path target = folder / CacheFileName(suffix, bytes);
    std::error_code error;
    // The name holds the checksum, so a file already there is taken for the same bytes and is not
    // read or compared.
    if (!std::filesystem::exists(target, error)) {
        std::filesystem::create_directories(folder, error);
        // The process id keeps two programs that share the folder from writing into the same
        // partial file.
        const std::filesystem::path beside =
            target.string() + ".part" + std::to_string(long(getpid()));
        {
            std::ofstream out(beside, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // Closing flushes the buffer, so a full disk is seen by the test below and not after
            // the rename.
            out.close();
            if (!out) {
                std::filesystem::remove(beside, error);
                return Quarn::DBError(Quarn::DBError::kFileIOError);
            }
        }
        std::filesystem::rename(beside, target, error);
        if (error) {
            std::filesystem::remove(beside, error);
            return Quarn::DBError(Quarn::DBError::kFileIOError);
        }
    }
    address = FileAddress(target);
    return Quarn::DBError();
}

} // namespace ContainerWebCache
