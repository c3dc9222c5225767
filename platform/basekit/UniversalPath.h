#pragma once

#include "basekit/unistring.h"

#include <string>

namespace Quarn {

/// The path of every open, save, import and export. A path is local (a file of
/// this machine, written in the platform form) or hosted (a file on a database
/// host, "ovnet:/host/name"). Its user-entry form carries the kind as a prefix
/// ("file:", "image:", "ovnet:", "ovcloud:"), the way users type references.
class UniversalPath {
public:
    enum Kind { kEmpty, kFile, kImage, kOVNet, kOVCloud };

    UniversalPath() = default;
    /// A local path from its platform form.
    static UniversalPath FromPlatform(const std::string& utf8Path);
    static UniversalPath FromPlatform(const unistring& path) { return FromPlatform(path.ToUTF8()); }

    /// The longest path the user-entry form takes, in UTF-8 bytes: what the
    /// system takes (its PATH_MAX, less the end of the text).
    static constexpr size_t kMaxPathBytes = 4095;
    /// False, changing nothing, for a text that names no path: empty, a
    /// hosted path without its host or name, longer than kMaxPathBytes, or
    /// holding a zero character (the system would read the path only up to it,
    /// a different file from the one the text names).
    bool SetUserEntryFormat(const unistring& text);
    unistring GetUserEntryFormat() const;
    /// Quoted when it holds a space, as a command line needs it.
    unistring GetCommandLineFormat() const;
    std::string GetPlatformFormat() const { return mPath; }
    /// The platform form of a local path; false, and `out` untouched, for a
    /// hosted or empty one, which has no platform form.
    bool MakePlatformSpec(unistring& out) const;

    Kind GetKind() const { return mKind; }
    bool IsEmpty() const { return mKind == kEmpty; }
    bool IsHosted() const { return mKind == kOVNet || mKind == kOVCloud; }
    bool IsLocal() const { return mKind == kFile || mKind == kImage; }

    /// The last component, with and without its extension (text after the last '.').
    unistring GetName() const;
    unistring GetBaseName() const;
    unistring GetExtension() const;
    void SetName(const unistring& name);
    UniversalPath GetParent() const;
    UniversalPath Append(const unistring& name) const;
    /// The same path with a new extension (given without the dot).
    UniversalPath WithExtension(const unistring& extension) const;

    bool operator==(const UniversalPath& o) const = default;

private:
    Kind mKind{kEmpty};
    std::string mPath; // platform form for local paths, "host/name" for hosted ones
};

} // namespace Quarn
