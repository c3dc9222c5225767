#include "dbcore/DBUniqueName.h"

#include "basekit/Unicode.h"
#include "dbcore/DBCatalog.h"

#include <string>

namespace Quarn {

namespace {

bool IsBlankName(const unistring& name) {
    for (char16_t c : name)
        if (c != u' ' && c != u'\t' && c != u'\u00A0') return false;
    return true;
}

// At most `length` units of the name, never part of a user-perceived character.
unistring Cut(const unistring& name, size_t length) {
    return Unicode::CutToLength(name, length);
}

// The name with a number after it that is unique within the length; empty when none is.
unistring Numbered(const DBUniqueName& namer, const unistring& name) {
    const size_t maxLength = namer.GetMaxLength();
    for (uint32_t number = 2; number < 100000; ++number) {
        const unistring suffix = unistring::FromUTF8(" " + std::to_string(number));
        if (suffix.size() >= maxLength) break;
        unistring candidate = Cut(name, maxLength - suffix.size()) + suffix;
        if (namer.IsUniqueName(candidate)) return candidate;
    }
    return {};
}

} // namespace

bool DBUniqueName::MakeName(unistring& name, bool ask) {
    if (!IsBlankName(name)) {
        // A name too long is cut first: only a name still taken gets a number.
        if (unistring cut = Cut(name, mMaxLength); IsUniqueName(cut)) {
            name = cut;
            return true;
        }
        if (unistring numbered = Numbered(*this, name); !numbered.empty()) {
            name = numbered;
            return true;
        }
    }
    if (!ask) return false;
    unistring asked = name;
    for (;;) {
        const unistring before = asked;
        RequestNewName(asked);
        if (asked == before) return false;
        if (!IsBlankName(asked) && asked.size() <= mMaxLength && IsUniqueName(asked)) {
            name = asked;
            return true;
        }
    }
}

bool DBCatalogUniqueName::IsUniqueName(const unistring& name) const {
    return !mNameList.CheckName(name, mMemberKey).IsError();
}

DBCatalogUniqueDisplayName::DBCatalogUniqueDisplayName(uint16_t maxLength, const std::set<unistring>& namesInUse)
    : DBUniqueName(maxLength) {
    for (const unistring& name : namesInUse) mFolded.insert(FoldCase(name));
}

bool DBCatalogUniqueDisplayName::IsUniqueName(const unistring& name) const {
    return !mFolded.contains(FoldCase(name));
}

} // namespace Quarn
