#include "ovengine/ThemeDef.h"

namespace Quarn {

const OVStyle* ThemeDef::GetStyle(int32_t objectType) const {
    const auto it = mStyles.find(objectType);
    return it == mStyles.end() ? nullptr : &it->second;
}

} // namespace Quarn
