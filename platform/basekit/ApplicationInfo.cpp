/*
 * Keeps one process-wide instance, created on the first GetInstance call; SetApplicationInfo
 * replaces all three values together.
 */
#include "basekit/ApplicationInfo.h"

namespace Quarn {

ApplicationInfo& ApplicationInfo::GetInstance() {
    static ApplicationInfo instance;
    return instance;
}

void ApplicationInfo::SetApplicationInfo(const unistring& product, const unistring& name, int32_t type) {
    mProduct = product;
    mName = name;
    mType = type;
}

} // namespace Quarn
