#pragma once

#include "dbcore/DBError.h"
#include "viewkit/Forward.h"

#include <cstdint>
#include <memory>

namespace Quarn {
class OVFileUser;
class OVWindowModel;
class TriggerAction;
class unistring;
} // namespace Quarn

/// What the document window asks of the scripting subsystem above it: the data
/// viewer and the whole interface brought up to date after a change, a file's
/// scripts opened and closed with its windows, and the actions that hold a command
/// or a keystroke while a script trigger runs. The scripting subsystem implements it
/// and the program installs it when its application object is made; with none
/// installed no script watches the window: nothing is refreshed for one, keystroke
/// triggers are on but none is held, and a command that must leave the active
/// object first does not go on.
class WindowScripting {
public:
    /// The data viewer reads its expressions again when it is shown.
    virtual void RefreshDataViewer() = 0;
    /// The menus, status areas and windows catch up with what changed.
    virtual void FullUIUpdate() = 0;
    /// The runtime's observers learn that the display was brought up to date.
    virtual void NotifyDisplayCaughtUp() = 0;
    virtual void OpenFileScripts(Quarn::OVFileUser& file) = 0;
    /// Closes the file's scripts kept open for editing; the error when the user keeps them.
    virtual Quarn::DBError CloseFileScripts(Quarn::OVFileUser& file) = 0;
    /// Leaves the window's active object before the command; false when the command
    /// does not go on now (refused, or held until a trigger's script has run).
    virtual bool ExitActiveObjectForCommand(Quarn::OVWindowModel& window, uint32_t command) = 0;
    /// The text a keystroke trigger sees for the key; false for a key it never sees.
    virtual bool GetKeystrokeText(const ViewEvent& keyDown, Quarn::unistring& text) = 0;
    /// The action that gives the key (or the text typed with it) back to the window
    /// once the keystroke trigger's script lets it pass.
    virtual std::unique_ptr<Quarn::TriggerAction> MakeKeystrokeAction(const ViewEvent& keyDown,
                                                                      const TextInput* input) = 0;
    /// Types the composed text still held for its keystroke trigger; true when there was some.
    virtual bool ReplayCompositionKeystroke(Quarn::OVWindowModel& window) = 0;
    virtual bool AreKeystrokeTriggersEnabled() = 0;
    virtual void SetKeystrokeTriggersEnabled(bool on) = 0;

protected:
    ~WindowScripting() = default;
};

/// The installed scripting, or the neutral answers above when none is installed.
WindowScripting& GetWindowScripting();
void SetWindowScripting(WindowScripting* scripting);
