#pragma once

#include "dbcore/KTKey.h"
#include "ovengine/TriggerAction.h"

namespace Quarn {
class OVWindowModel;
}

/// A panel switch asked for from the keyboard while a trigger's script was
/// under way: done once the script is over, and only when the window still
/// shows the layout the key was pressed on.
class SwitchPanelByKeyDownAction : public Quarn::TriggerAction {
public:
    SwitchPanelByKeyDownAction(const Quarn::OVWindowModel& window, const Quarn::KTAbstractKey& panel);
    void PerformAction(Quarn::OVWindowModel& window) override;
    const Quarn::KTSerialKey<9>& GetPanelKey() const { return mPanel; }

private:
    Quarn::KTSerialKey<9> mLayoutKey;
    Quarn::KTSerialKey<9> mPanel;
};
