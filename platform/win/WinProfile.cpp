/*
 * Parses the profile into a vector of sections, each with a vector of values, and turns such a
 * vector back into text. Readers go through ReadProfileValue, which loads the file anew and
 * searches it; no parsed copy is kept between calls. WriteProfileStringW loads, changes the vector
 * and saves it under the registry store's transaction, so that two writers do not undo each
 * other's change. Readers take no transaction: Save puts a finished file in place by rename.
 */
#include "win/WinProfile.h"

#include "basekit/unistring.h"
#include "win/RegistryStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

struct ProfileValue {
    std::u16string key;
    std::u16string value;
};
struct ProfileSection {
    std::u16string name;
    std::vector<ProfileValue> values;
};
using Profile = std::vector<ProfileSection>;

// The sizes are compared first because std::equal reads as many characters from b as a has.
// Folding covers A to Z; other letters must match exactly.
bool SameName(std::u16string_view a, std::u16string_view b) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// A carriage return is cut at the end alone, which lets Load split a file with CRLF line ends on
// the line feed.
std::u16string Trimmed(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t' || text[end - 1] == u'\r')) --end;
    return std::u16string(text.substr(begin, end - begin));
}

Profile Load() {
    Profile profile;
    std::ifstream in(Win::GetProfilePath(), std::ios::binary);
    if (!in) return profile;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const Quarn::unistring text = Quarn::unistring::FromUTF8(bytes.str());
    for (const Quarn::unistring& rawLine : text.GetTokens(u'\n')) {
        const std::u16string line = Trimmed(rawLine);
        // Skipped lines leave no trace in the Profile, so the next Save writes the file without
        // them.
        if (line.empty() || line[0] == u';') continue;
        // Two different characters must match, so the line has at least two and size() - 2 cannot
        // wrap.
        if (line.front() == u'[' && line.back() == u']') {
            profile.push_back({Trimmed(std::u16string_view(line).substr(1, line.size() - 2)), {}});
            continue;
        }
        const size_t equals = line.find(u'=');
        // Values before the first section, and lines without "=", belong to nothing.
        if (equals == std::u16string::npos || profile.empty()) continue;
        // The first "=" splits the line: "a = b=c" gives the key "a" and the value "b=c".
        profile.back().values.push_back({Trimmed(std::u16string_view(line).substr(0, equals)),
                                         Trimmed(std::u16string_view(line).substr(equals + 1))});
    }
    return profile;
}

bool Save(const Profile& profile) {
    std::u16string text;
    for (const ProfileSection& section : profile) {
        text += u"[" + section.name + u"]\n";
        for (const ProfileValue& value : section.values) text += value.key + u"=" + value.value + u"\n";
    }
    const std::string folder = Win::RegistryStore::Get().GetFolder();
    // Makes the folder level by level, parents first: "/a/b" gives "/a", then "/a/b". Starting at
    // 1 keeps a leading slash from giving an empty path.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        if (mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    const std::string path = Win::GetProfilePath();
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Quarn::ToUTF8(text);
        // Flushing before the test brings a failed write into the stream's state while the old
        // file is still in place. Leaving the block closes the file before the rename.
        out.flush();
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The pointer leads into the profile's vector and holds only until sections are added or removed.
// The first section of that name wins.
ProfileSection* FindSection(Profile& profile, std::u16string_view name) {
    for (ProfileSection& section : profile)
        if (SameName(section.name, name)) return &section;
    return nullptr;
}

// A single-line value: a line end would start a line of its own in the file.
std::u16string OneLine(LPCWSTR value) {
    std::u16string text(value);
    std::replace(text.begin(), text.end(), u'\n', u' ');
    std::replace(text.begin(), text.end(), u'\r', u' ');
    // Load trims values as well, so the value reads back as it was stored.
    return Trimmed(text);
}

} // namespace

std::string Win::GetProfilePath() {
    return Win::RegistryStore::Get().GetFolder() + "/win.ini";
}

// A value that is present but empty comes back as an empty string, so a caller's fallback applies
// to missing values alone.
std::optional<std::u16string> Win::ReadProfileValue(std::u16string_view section, std::u16string_view key) {
    Profile profile = Load();
    if (ProfileSection* found = FindSection(profile, section))
        for (const ProfileValue& value : found->values)
            if (SameName(value.key, key)) return value.value;
    return std::nullopt;
}

UINT GetProfileIntW(LPCWSTR section, LPCWSTR key, int fallback) {
    if (!section || !key) return UINT(fallback);
    const std::optional<std::u16string> value = Win::ReadProfileValue(section, key);
    if (!value) return UINT(fallback);
    size_t at = 0;
    bool negative = false;
    if (at < value->size() && (value->at(at) == u'-' || value->at(at) == u'+')) negative = value->at(at++) == u'-';
    if (at >= value->size() || value->at(at) < u'0' || value->at(at) > u'9') return UINT(fallback);
    int64_t number = 0;
    // The cap holds after each digit, so the product stays far inside int64_t: "4294967296" gives
    // 4294967295.
    for (; at < value->size() && value->at(at) >= u'0' && value->at(at) <= u'9'; ++at)
        number = std::min<int64_t>(number * 10 + (value->at(at) - u'0'), int64_t(UINT32_MAX));
    // A negative number wraps into the UINT: "-5" gives 4294967291, which is -5 again as an int.
    return UINT(negative ? -number : number);
}

DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::u16string text = fallback ? std::u16string(fallback) : std::u16string();
    if (section && key)
        if (std::optional<std::u16string> value = Win::ReadProfileValue(section, key)) text = *value;
    // One place is kept for the NUL: "hello" with size 4 gives "hel" and the result 3.
    const DWORD count = DWORD(std::min<size_t>(text.size(), size - 1));
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return count;
}

BOOL WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    if (!section) return FALSE;
    Win::RegistryStore::Transaction hold; // one change at a time, across processes too
    Profile profile = Load();
    ProfileSection* found = FindSection(profile, section);
    if (!key) {
        if (found) profile.erase(profile.begin() + (found - profile.data()));
        return Save(profile) ? TRUE : FALSE;
    }
    if (!found) {
        // There is nothing to remove, so the file is not written.
        if (!value) return TRUE;
        profile.push_back({Trimmed(section), {}});
        // Taken after push_back, which may move the sections.
        found = &profile.back();
    }
    auto it = std::find_if(found->values.begin(), found->values.end(),
                           [&](const ProfileValue& v) { return SameName(v.key, key); });
    if (!value) {
        if (it != found->values.end()) found->values.erase(it);
    } else if (it != found->values.end()) {
        it->value = OneLine(value);
    } else {
        found->values.push_back({Trimmed(key), OneLine(value)});
    }
    return Save(profile) ? TRUE : FALSE;
}
