#pragma once

#include "docwindow/DSFileUser.h"
#include "print/PrintSettings.h"

/// The program's per-file object: what the program keeps for one open file.
class OVAppFileUser : public DSFileUser {
public:
    OVAppFileUser(Quarn::OVSession& session, Quarn::DBFile& file, Quarn::KTFile& storage, bool explicitOpen);

    bool WasOpenedExplicitly() const { return mExplicitOpen; }
    PrintSettings& GetPrintSettings() { return mPrintSettings; }
    bool IsVisualSpellingOn() const { return mVisualSpelling; }
    void SetVisualSpelling(bool on) { mVisualSpelling = on; }

private:
    bool mExplicitOpen;
    bool mVisualSpelling{false};
    PrintSettings mPrintSettings;
};
