/*
 * Makes a window's status area through the installed maker, or an inert one while no maker is set.
 * Each call makes a new object that the caller owns, so windows share no status state.
 */
#include "docwindow/WindowStatus.h"

namespace {

class NoStatusArea final : public WindowStatus {
public:
    DocWindowStatusModel* GetModel() const override { return nullptr; }
    DocWindowStatusController* GetController() const override { return nullptr; }
    void RefreshAll() override {}
    void NotifyTogglesChanged() override {}
    void NotifyRecordChanged() override {}
    void NotifyFormattingChanged() override {}
    void NotifyFormattingChanged2() override {}
    void NotifyScriptStateChanged() override {}
    bool GetState() const override { return false; }
    void NotifyValue(int32_t) override {}
    bool IsQuickFindAvailable() const override { return false; }
    void InvalidateAllCommands() override {}
    bool IsCommandAvailable(uint32_t) const override { return false; }
    bool IsKeyboardEnabled() const override { return false; }
};

WindowStatusMaker sMaker = nullptr;

} // namespace

void SetWindowStatusMaker(WindowStatusMaker maker) {
    sMaker = maker;
}

// The maker is looked up only here: installing another later leaves status areas already made as
// they are.
std::unique_ptr<WindowStatus> MakeWindowStatus(OVDocWindow& window) {
    if (sMaker) return sMaker(window);
    return std::make_unique<NoStatusArea>();
}
