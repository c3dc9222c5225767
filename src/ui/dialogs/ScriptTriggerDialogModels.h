#pragma once

// The checkable list of trigger events that dialogs attaching scripts to
// events show: one row per event, its check box (on, off or mixed), its name
// and a description of the script chosen, the file it lives in and its
// parameter.

#include "basekit/unistring.h"
#include "ovengine/ScriptTrigger.h"
#include "platkit/XListData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {
class OVFileUser;
}

/// The events a file's windows trigger scripts on: the first window opened,
/// the last one closing, any window opened, closing, or brought to the front.
inline constexpr std::array<int32_t, 5> kWindowTriggerIDs{201, 202, 204, 205, 206};
bool IsWindowTriggerID(int32_t id);

/// One row: the event's trigger (its script, the script's file and its
/// parameter) and whether it is on.
struct DialogTriggerEntry {
    enum : int16_t { kOff = 0, kOn = 1, kMixed = 2 };
    int16_t state{kOff};
    Quarn::ScriptTrigger trigger;
    /// The row's box has a third, mixed state (several objects that differ).
    bool triState{false};
};

class ScriptTriggerDialogModel {
public:
    virtual ~ScriptTriggerDialogModel() = default;

    size_t GetRowCount() const { return mRows.size(); }
    DialogTriggerEntry* GetRow(int32_t row) const {
        return row >= 0 && size_t(row) < mRows.size() ? mRows[size_t(row)].get() : nullptr;
    }
    DialogTriggerEntry* FindEvent(int32_t event) const;
    /// The first row that is not off, else 0: the row a dialog selects first.
    int32_t FirstEnabledIndex() const;
    bool IsModified() const { return mModified; }
    void SetModified() { mModified = true; }

protected:
    void AddRow(std::unique_ptr<DialogTriggerEntry> row) { mRows.push_back(std::move(row)); }

private:
    std::vector<std::unique_ptr<DialogTriggerEntry>> mRows;
    bool mModified{false};
};

/// The file-level triggers: one row, off, for each window event in order.
class WindowTriggerDialogModel : public ScriptTriggerDialogModel {
public:
    WindowTriggerDialogModel();
};

/// The model as the list control reads it: column 0 the check box and the
/// event's name, column 1 the description.
class ScriptTriggerListData : public XListDataSpec {
public:
    enum : int32_t { kEventColumn = 0, kDescriptionColumn = 1 };

    ScriptTriggerListData(Quarn::OVFileUser& fileUser, ScriptTriggerDialogModel& model);

    Quarn::unistring GetItemText(int32_t row, int32_t column) const override;
    bool GetCheck(int32_t row) const override;
    bool IsTriStateCheck(int32_t row) const override;
    /// The row is on when checked, else off; the model is modified.
    void SetCheck(int32_t row, bool checked) override;
    /// 1 on, -1 mixed, 0 off.
    int32_t GetTriCheck(int32_t row) const;
    void SetTriCheck(int32_t row, int32_t value);
    /// The row whose check last changed; -1 before any.
    int32_t GetLastChangedRow() const { return mLastChanged; }

private:
    Quarn::OVFileUser& mFileUser;
    ScriptTriggerDialogModel& mModel;
    int32_t mLastChanged{-1};
};

/// The description of a trigger's script: empty without one; its quoted name
/// when it is found in its file (the given file, or an open file of the
/// session named by the file reference), else a placeholder. With details the
/// other file ("in" and its quoted name, noted when it is not open) and the
/// parameter follow; without, a script of another file is introduced as such.
void GetScriptTriggerDisplayText(Quarn::OVFileUser& fileUser, const Quarn::ScriptTrigger& trigger,
                                 Quarn::unistring& text, bool withDetails);
