#pragma once

#include <cstdint>

namespace Quarn {
class DBError;
class KTAbstractKey;
class OVFileUser;
class OVWindowModel;
} // namespace Quarn

/// What field entry asks of the program above it: the window's menu commands,
/// its menu bar, the scripts its buttons run and the file's typing options.
/// The commands and the application stand above the entry, so the program
/// implements this and installs it when its application object is made; with
/// none installed no command runs, the menu bar stays as it is, a button runs
/// no script and quotes are typed as they are.
class EntryHost {
public:
    /// Performs the window's menu command; false when it did not run.
    virtual bool PerformWindowCommand(Quarn::OVWindowModel* window, uint32_t command, int forScript,
                                      int confirm) = 0;
    /// Brings the menu bar up to date with the window's state.
    virtual void RefreshMenuBar(Quarn::OVWindowModel* window) = 0;
    /// Runs the script a button performs, as the Scripts menu would.
    virtual Quarn::DBError RunButtonScript(Quarn::OVWindowModel* window,
                                           const Quarn::KTAbstractKey& scriptKey) = 0;
    /// Whether typing in the file turns straight quotes into typographic ones.
    virtual bool UsesSmartQuotes(const Quarn::OVFileUser& file) const = 0;

protected:
    ~EntryHost() = default;
};

EntryHost* GetEntryHost();
void SetEntryHost(EntryHost* host);
