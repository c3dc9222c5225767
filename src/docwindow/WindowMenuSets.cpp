/*
 * Keeps a single pointer to the installed menu sets and answers through a stateless fallback
 * object while that pointer is null, so callers of GetWindowMenuSets get a usable reference
 * without testing for one.
 */
#include "docwindow/WindowMenuSets.h"

namespace {

class StandardMenusOnly final : public WindowMenuSets {
public:
    uint32_t MapToBaseCommand(Quarn::OVWindowModel*, uint32_t command) const override { return command; }
    bool ExecuteOverride(Quarn::OVWindowModel*, uint32_t) override { return false; }
    void OnWindowClosed(Quarn::OVWindowModel&) override {}
};

WindowMenuSets* sWindowMenuSets = nullptr;

} // namespace

WindowMenuSets& GetWindowMenuSets() {
    static StandardMenusOnly standard;
    return sWindowMenuSets ? *sWindowMenuSets : standard;
}

void SetWindowMenuSets(WindowMenuSets* sets) {
    sWindowMenuSets = sets;
}
