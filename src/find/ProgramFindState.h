#pragma once

class FindsMenuCache;
struct FindReplaceSettings;

/// The finds menu cache and the find/replace settings the whole program shares,
/// which its application object keeps. The program installs its answer when the
/// object is made; with none installed there are neither (no finds menu, and a
/// find or replace starts from no earlier settings).
class ProgramFindState {
public:
    virtual FindsMenuCache* GetFindsMenuCache() = 0;
    virtual FindReplaceSettings* GetFindReplaceSettings() = 0;

protected:
    ~ProgramFindState() = default;
};

void SetProgramFindState(ProgramFindState* state);
/// The installed state's; none without one.
FindsMenuCache* ProgramFindsMenuCache();
FindReplaceSettings* ProgramFindReplaceSettings();
