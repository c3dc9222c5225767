#include "dbcore/DBUniqueName.h"

#include "dbcore/DBCatalog.h"

#include <string>

namespace Quarn {

namespace {

bool IsBlankName(const unistring& name) {
    for (char16_t c : name)
        if (c != u' ' && c != u'\t' && c != u'\u00A0') return false;
    return true;
}

// The name with a number after it that is unique within the length; empty when none is.
unistring Numbered(const DBUniqueName& namer, const unistring& name) {
    const size_t maxLength = namer.GetMaxLength();
    for (uint32_t number = 2; number < 100000; ++number) {
        const unistring suffix = unistring::FromUTF8(" " + std::to_string(number));
        if (suffix.size() >= maxLength) break;
        unistring candidate = name.substr(0, std::min(name.size(), maxLength - suffix.size())) + suffix;
        if (namer.IsUniqueName(candidate)) return candidate;
    }
    return {};
}

} // namespace

bool DBUniqueName::MakeName(unistring& name, bool ask) {
    if (!IsBlankName(name)) {
        if (name.size() <= mMaxLength && IsUniqueName(name)) return true;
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

} // namespace Quarn
