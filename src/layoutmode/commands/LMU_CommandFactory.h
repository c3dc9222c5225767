#pragma once

#include "ovengine/CommandManager.h"

class OVDocWindow;

/// Makes the undoable layout-editing commands of one document window; the
/// window installs it in its layout undo manager.
class LMU_CommandFactory : public Quarn::LayoutCommandFactory {
public:
    explicit LMU_CommandFactory(OVDocWindow& window) : mWindow(window) {}
    OVDocWindow& GetWindow() const { return mWindow; }

private:
    OVDocWindow& mWindow;
};
