/*
 * Finds the local file that a reference text names, or refuses it. Resolve takes the text from a
 * text value or from a container's reference bytes and walks its lines until one gives a local
 * path, which then decides the result. That path is screened by IsRefusedPath, normalised and,
 * when relative, joined to the database folder and screened again. All of it works on the path's
 * text; the disk is not consulted.
 */
#include "web/ContainerFileReference.h"

#include "basekit/QuadChar.h"
#include "dbcore/DBData.h"

#include <string_view>
#include <vector>

namespace ContainerFileReference {

namespace {

/// Prefixes of paths that name devices or other machines. Backslashes are
/// read as separators before these are compared.
constexpr std::string_view kRefusedPrefixes[] = {"//", "/dev/", "/proc/", "/sys/"};

std::string WithForwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

/// The path with "." and ".." resolved lexically; false when ".." climbs
/// above the root of an absolute path.
bool Normalize(const std::string& path, std::string& out) {
    // "/a/./b/../c" becomes "/a/c". A relative path keeps leading ".." parts, so "../../x" stays
    // as it is, while "a/.." becomes empty, which Resolve refuses.
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (absolute)
                return false;
            else
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return true;
}

/// A "file:" or "image:" line, in any case: other lines describe the file.
bool HasReferencePrefix(const std::string& line) {
    // Six characters hold "image:" exactly and "file:" plus one more. A word such as "imagelinux"
    // is cut to "imagel" and does not match.
    std::string head = line.substr(0, 6);
    for (char& c : head)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return head.starts_with("file:") || head == "image:";
}

} // namespace

bool IsRefusedPath(const std::string& raw) {
    // A C string ends at the first NUL, so a path containing one could be opened as something
    // shorter than what was checked here.
    if (raw.empty() || raw.find('\0') != std::string::npos) return true;
    const std::string path = WithForwardSlashes(raw);
    // Shares and raw device namespaces ("\\server", "\\.\", "\\?\") all start with two separators.
    for (std::string_view prefix : kRefusedPrefixes)
        if (path.starts_with(prefix)) return true;
    std::string normal;
    if (!Normalize(path, normal)) return true;
    // The prefixes are compared again because "/tmp/../dev/x" shows "/dev/" only once normalised.
    // The earlier pass is still needed, since normalising folds "//server" into "/server". The
    // added slash catches a bare "/dev", and also the root "/", which becomes "//".
    for (std::string_view prefix : kRefusedPrefixes)
        if (normal.starts_with(prefix) || normal + "/" == prefix) return true;
    return false;
}

Quarn::DBError Resolve(const Quarn::DBData& data, const Quarn::UniversalPath& databaseFolder,
                       Quarn::UniversalPath& resolved) {
    // Cleared first, so every refusal leaves an empty path.
    resolved = {};
    std::string text;
    if (data.GetDataType() == Quarn::DBData::kTypeText) {
        text = data.GetAsText().ToUTF8();
    } else if (data.GetDataType() == Quarn::DBData::kTypeContainer &&
               data.GetContainerType() == Quarn::QuadChar(kReferenceType)) {
        const std::vector<uint8_t>& bytes = data.GetContainerBytes();
        text.assign(bytes.begin(), bytes.end());
    } else {
        return Quarn::DBError::kInvalidRequest;
    }
    size_t start = 0;
    while (start < text.size()) {
        // A CR LF pair yields an empty line between the two characters, which the prefix test
        // skips.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!HasReferencePrefix(line)) continue;
        Quarn::UniversalPath path;
        // A line that does not parse or is not local is passed over, but a local path that is
        // refused below ends the search; later lines are not tried.
        if (!path.SetUserEntryFormat(Quarn::unistring::FromUTF8(line)) || !path.IsLocal()) continue;
        const std::string target = path.GetPlatformFormat();
        if (IsRefusedPath(target)) return Quarn::DBError::kInvalidRequest;
        std::string normal;
        if (!Normalize(WithForwardSlashes(target), normal) || normal.empty())
            return Quarn::DBError::kInvalidRequest;
        if (normal.front() != '/') {
            if (databaseFolder.IsEmpty()) return Quarn::DBError::kInvalidRequest;
            // The join can bring ".." parts back into play, as in "/srv/db/../../dev/x", so the
            // whole path is screened again.
            normal = databaseFolder.GetPlatformFormat() + "/" + normal;
            if (IsRefusedPath(normal)) return Quarn::DBError::kInvalidRequest;
        }
        resolved = Quarn::UniversalPath::FromPlatform(normal);
        return {};
    }
    return Quarn::DBError::kInvalidRequest;
}

} // namespace ContainerFileReference
