#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "find/FindReplaceEngine.h"

#include <vector>

namespace Quarn {
class OVWindowModel;
}

/// Find and replace over a window: the fields its layout shows, in the
/// layout's order, through the window's found set and its active object; the
/// user is asked before Replace All and shown what it did.
class WindowFindReplaceTarget : public FindReplaceTarget {
public:
    explicit WindowFindReplaceTarget(Quarn::OVWindowModel& window);

    int32_t GetUserMode() const override;
    uint64_t GetRecordCount() const override;
    uint64_t GetCurrentRecord() const override;
    size_t GetFieldCount() const override { return mFields.size(); }
    bool IsContainerField(size_t field) const override;
    Quarn::DBError ReadText(uint64_t record, size_t field, Quarn::unistring& text) override;
    Quarn::DBError SelectText(uint64_t record, size_t field, int64_t start, int64_t end) override;
    bool GetSelection(size_t& field, int64_t& start, int64_t& end) const override;
    Quarn::DBError ReplaceSelection(const Quarn::unistring& replacement) override;
    bool ConfirmReplaceAll(const FindReplaceSettings& settings) override;
    void ShowSummary(const Quarn::DBError& result, uint64_t found, uint64_t replaced, uint64_t records,
                     uint64_t fields) override;
    void Beep() override;

private:
    Quarn::OVWindowModel& mWindow;
    std::vector<Quarn::KTSerialKey<9>> mFields;
    std::vector<bool> mContainers;
};

/// One run of find and replace for the window by the settings: the Find
/// Again and Replace commands, and the script step, which passes its step
/// flags (without dialogs, Replace All neither asks nor sums up). The result
/// has its counts folded in.
Quarn::DBError RunFindReplace(Quarn::OVWindowModel& window, FindReplaceSettings& settings, uint32_t stepFlags = 0);

/// The Find/Replace dialog over the window: each of its buttons runs once by
/// what it shows, and closing it keeps what it shows in the settings. 2 when
/// the dialog cannot be shown.
Quarn::DBError RunFindReplaceDialog(Quarn::OVWindowModel& window, FindReplaceSettings& settings);
