/*
 * Reads texts from the resource module that is current at the time of the call, and gives an empty
 * text when there is none.
 */
#include "platkit/XResource.h"

#include "basekit/ResourceModule.h"

Quarn::unistring XGetResString(int32_t group, int32_t id, int) {
    const auto module = Quarn::ResourceModule::GetCurrent();
    // A negative number would become a huge unsigned one in the casts below, so it is refused
    // first.
    if (!module || group < 0 || id < 0) return {};
    return module->GetString(static_cast<uint32_t>(group), static_cast<uint32_t>(id));
}

Quarn::unistring XLoadString(uint32_t id) {
    const auto module = Quarn::ResourceModule::GetCurrent();
    return module ? module->GetString(Quarn::ResourceModule::kStringTable, id) : Quarn::unistring();
}
