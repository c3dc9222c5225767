/*
 * Looks up texts in the current resource module and fills the ^1 to ^4 markers. Both SetParamText
 * forms end in one Unicode::ParamText call, which always gets four texts.
 */
#include "dbcore/DBResource.h"

#include "basekit/ResourceModule.h"
#include "basekit/Unicode.h"

namespace Quarn {

unistring DBResource::GetResourceString(int32_t group, int32_t id) {
    const auto module = ResourceModule::GetCurrent();
    if (!module || group < 0 || id < 0) return {};
    return module->GetString(static_cast<uint32_t>(group), static_cast<uint32_t>(id));
}

void DBResource::SetParamText(unistring& text, const std::vector<unistring>& params) {
    // A marker with no text is put back as itself.
    unistring p[4] = {u"^1", u"^2", u"^3", u"^4"};
    // Parameters past the fourth are ignored.
    for (size_t i = 0; i < params.size() && i < 4; ++i)
        p[i] = params[i];
    text = Unicode::ParamText(text, p[0], p[1], p[2], p[3]);
}

void DBResource::SetParamText(unistring& text, const unistring& param, int index) {
    if (index < 0 || index > 3) return;
    // For index 1 the list is ^1, param, ^3, ^4, so only ^2 changes.
    std::vector<unistring> params = {u"^1", u"^2", u"^3", u"^4"};
    params[size_t(index)] = param;
    SetParamText(text, params);
}

} // namespace Quarn
