/*
 * Keeps the one pointer through which the program reaches its plug-in list, starting at an empty
 * built-in list until SetPlugInList moves it.
 */
#include "app/PlugInList.h"

namespace {

// What the program knows before plug-ins are loaded: none.
class NoPlugIns : public PlugInList {
public:
    size_t Count() const override { return 0; }
    uint32_t GetID(size_t) const override { return 0; }
    Quarn::unistring GetName(size_t) const override { return {}; }
    Quarn::unistring GetDescription(size_t) const override { return {}; }
    int GetHiddenLevel(size_t) const override { return 0; }
    bool IsEnabled(size_t) const override { return false; }
    bool SetEnabled(size_t, bool) override { return false; }
    bool HasApplicationPreferences(size_t) const override { return false; }
    void ShowApplicationPreferences(size_t) override {}
};

NoPlugIns sNoPlugIns;
PlugInList* sList = &sNoPlugIns;

} // namespace

PlugInList& GetPlugInList() {
    return *sList;
}

void SetPlugInList(PlugInList* list) {
    // Null goes back to the empty list, so sList is never null and GetPlugInList can dereference
    // it unchecked.
    sList = list ? list : &sNoPlugIns;
}
