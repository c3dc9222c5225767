#pragma once

#include "ovengine/CommandManager.h"

class OVDocWindow;

/// Makes the plain undo points the layout undo manager of one document
/// window needs of its own; the window installs it in its manager.
class LMU_CommandFactory : public Quarn::ILayoutCommmandFactory {
public:
    explicit LMU_CommandFactory(OVDocWindow& window) : mWindow(window) {}
    Quarn::ILayoutCommand* CreateCommand(int32_t kind, int32_t extraValue) override;
    OVDocWindow& GetWindow() const { return mWindow; }

private:
    OVDocWindow& mWindow;
};
