#pragma once

#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {

/// The locale of formatting and sorting.
class Locale {
public:
    /// A locale number as stored in files (a Windows-style language id).
    enum Type : int32_t { kDefault = 0, kEnglish = 9 };

    Locale() = default;
    explicit Locale(Type type) : mType(type) {}
    Type GetType() const { return mType; }

    /// The locale of this machine's settings. It is read once and kept, since
    /// formatting asks for it often; the program clears it when the settings change.
    static Locale GetSystemLocale();
    static void ClearCachedSystemLocale();

private:
    Type mType{kEnglish};
};

namespace International {
/// The order of day, month and year, and the element kinds of a date, as stored.
enum DateElement : int32_t { kDay = 0, kMonth = 1, kYear = 2, kWeekday = 3 };
enum DateOrder : int32_t { kMDY = 0, kDMY = 1, kYMD = 2 };
} // namespace International

} // namespace Quarn
