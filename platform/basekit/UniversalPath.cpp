/*
 * Converts paths between the user-entry form, with its kind prefix, and a stored pair of kind and
 * UTF-8 text, and takes that text apart. Hosted paths are stored as "host/name" without the
 * leading slash, which parsing removes and formatting puts back. The name, parent and extension
 * methods all work on the text after or before the last slash, so local and hosted paths share
 * them.
 */
#include "basekit/UniversalPath.h"

#include <array>
#include <string_view>

namespace Quarn {

namespace {

struct Prefix {
    UniversalPath::Kind kind;
    std::string_view text;
};
constexpr std::array<Prefix, 4> kPrefixes{{
    {UniversalPath::kFile, "file:"},
    {UniversalPath::kImage, "image:"},
    {UniversalPath::kOVNet, "ovnet:"},
    {UniversalPath::kOVCloud, "ovcloud:"},
}};

// Folds only ASCII capitals of the text, so the prefix itself must be lower case: "FILE:" matches
// "file:".
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The index just after the last slash: 2 for "a/b.txt", 0 without a slash. A path ending in a
// slash gives its full length, hence an empty name.
size_t NameStart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

// No prefix is looked for here: "image:x" becomes a local file of exactly that name.
UniversalPath UniversalPath::FromPlatform(const std::string& utf8Path) {
    UniversalPath p;
    if (!utf8Path.empty()) {
        p.mKind = kFile;
        p.mPath = utf8Path;
    }
    return p;
}

bool UniversalPath::SetUserEntryFormat(const unistring& text) {
    if (text.size() > 8 + kMaxPathBytes) return false; // longer than any prefix and path
    const std::string s = text.ToUTF8();
    if (s.find('\0') != std::string::npos) return false;
    // Once a prefix matches, it decides the outcome: a bad rest fails instead of being retried as
    // a local path. The members are set only after the checks, so a failure leaves the old path.
    for (const auto& prefix : kPrefixes) {
        if (!StartsWithNoCase(s, prefix.text)) continue;
        std::string rest = s.substr(prefix.text.size());
        if (prefix.kind == kOVNet || prefix.kind == kOVCloud) {
            // "ovnet:/host/name": the host and the file name must both be there.
            while (!rest.empty() && rest.front() == '/')
                rest.erase(rest.begin());
            // With the leading slashes gone, "host/name" passes, while "host" (no slash) and
            // "host/" (slash at 4, size 5) fail.
            const size_t slash = rest.find('/');
            if (slash == std::string::npos || slash == 0 || slash + 1 == rest.size()) return false;
        }
        if (rest.empty() || rest.size() > kMaxPathBytes) return false;
        mKind = prefix.kind;
        mPath = rest;
        return true;
    }
    if (s.empty() || s.size() > kMaxPathBytes) return false;
    // Without a prefix the text is a local path.
    mKind = kFile;
    mPath = s;
    return true;
}

unistring UniversalPath::GetUserEntryFormat() const {
    // An empty path has no entry in the table and so gives an empty text.
    for (const auto& prefix : kPrefixes) {
        if (prefix.kind == mKind) {
            std::string s(prefix.text);
            if (IsHosted()) s += '/';
            return unistring::FromUTF8(s + mPath);
        }
    }
    return {};
}

unistring UniversalPath::GetCommandLineFormat() const {
    // A local path goes out bare, so an image path loses its kind here; a hosted one needs its
    // prefix to be recognised.
    const unistring p = IsHosted() ? GetUserEntryFormat() : unistring::FromUTF8(mPath);
    if (p.find(u' ') == unistring::npos) return p;
    return u"\"" + p + u"\"";
}

unistring UniversalPath::GetName() const {
    return unistring::FromUTF8(mPath.substr(NameStart(mPath)));
}

unistring UniversalPath::GetBaseName() const {
    const unistring name = GetName();
    const size_t dot = name.find_last_of(u'.');
    // A dot at the very start does not begin an extension: ".profile" is all base name, and
    // "a.tar.gz" gives "a.tar". GetExtension must keep the same rule.
    return dot == unistring::npos || dot == 0 ? name : unistring(name.substr(0, dot));
}

unistring UniversalPath::GetExtension() const {
    const unistring name = GetName();
    const size_t dot = name.find_last_of(u'.');
    return dot == unistring::npos || dot == 0 ? unistring() : unistring(name.substr(dot + 1));
}

void UniversalPath::SetName(const unistring& name) {
    if (mKind == kEmpty) return;
    mPath = mPath.substr(0, NameStart(mPath)) + name.ToUTF8();
}

UniversalPath UniversalPath::GetParent() const {
    UniversalPath p = *this;
    const size_t start = NameStart(mPath);
    // Without a slash the parent of a local "a.txt" is ".".
    if (start == 0) {
        p.mPath = IsHosted() ? std::string() : std::string(".");
        return p;
    }
    // The slash is dropped except at the root: "/a" gives "/", "/usr/a" gives "/usr", and a hosted
    // "host/name" gives "host".
    p.mPath = start == 1 ? std::string("/") : mPath.substr(0, start - 1);
    return p;
}

UniversalPath UniversalPath::Append(const unistring& name) const {
    UniversalPath p = *this;
    if (p.mKind == kEmpty) p.mKind = kFile;
    // Adds a separator only where one is missing, so "/" and "a" join to "/a", and an empty path
    // takes the name alone.
    if (!p.mPath.empty() && p.mPath.back() != '/') p.mPath += '/';
    p.mPath += name.ToUTF8();
    return p;
}

UniversalPath UniversalPath::WithExtension(const unistring& extension) const {
    UniversalPath p = *this;
    // Only the last extension is replaced: "b.tar.gz" with "zip" gives "b.tar.zip". A name without
    // one gains it, and an empty path stays empty because SetName ignores it.
    p.SetName(GetBaseName() + u"." + extension);
    return p;
}

bool UniversalPath::MakePlatformSpec(unistring& out) const {
    if (!IsLocal() || mPath.empty()) return false;
    out = unistring::FromUTF8(mPath);
    return true;
}

} // namespace Quarn
