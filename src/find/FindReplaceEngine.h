#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "find/FindReplaceSettings.h"
#include "find/FindReplaceText.h"

#include <cstddef>
#include <cstdint>

/// What find and replace works on: the records of a window's found set (by
/// offset from 1) and the fields of its layout in tab order (by index), and
/// the user who answers its questions. The window's form reads and writes
/// through the active object; other forms stand in for it.
class FindReplaceTarget {
public:
    virtual ~FindReplaceTarget() = default;
    virtual int32_t GetUserMode() const = 0;
    virtual uint64_t GetRecordCount() const = 0;
    /// The current record; 0 when there is none.
    virtual uint64_t GetCurrentRecord() const = 0;
    virtual size_t GetFieldCount() const = 0;
    /// Containers hold no text to search.
    virtual bool IsContainerField(size_t field) const = 0;
    /// The field's text in the record; an error when it cannot be read.
    virtual Quarn::DBError ReadText(uint64_t record, size_t field, Quarn::unistring& text) = 0;
    /// Makes the record current, enters the field and selects start to end.
    virtual Quarn::DBError SelectText(uint64_t record, size_t field, int64_t start, int64_t end) = 0;
    /// The field being edited and its selection; false when no field is.
    virtual bool GetSelection(size_t& field, int64_t& start, int64_t& end) const = 0;
    /// Replaces the selection of the field being edited. 301 when another
    /// user holds the record; any other error when the field refuses it.
    virtual Quarn::DBError ReplaceSelection(const Quarn::unistring& replacement) = 0;
    /// Asks before Replace All; true goes on.
    virtual bool ConfirmReplaceAll(const FindReplaceSettings& settings) = 0;
    /// The outcome of a Replace All the user asked for.
    virtual void ShowSummary(const Quarn::DBError& result, uint64_t found, uint64_t replaced, uint64_t records,
                             uint64_t fields) = 0;
    /// A run that ended without a match.
    virtual void Beep() {}
};

/// Find and replace over one window's records and fields, by the settings it
/// is given. One engine lives for a command, a script step or an open dialog:
/// its start point (the selection it began at) is where an all-directions run
/// stops after going round.
class FindReplaceEngine {
public:
    /// A script step that runs without dialogs: Replace All neither asks nor
    /// shows its summary.
    static constexpr uint32_t kNoDialogsFlag = 128;
    static constexpr int32_t kRecordInUse = 301, kCannotRun = 3, kNotInTextField = 905, kInContainer = 2033;

    FindReplaceEngine(FindReplaceTarget& target, FindReplaceSettings& settings, uint32_t stepFlags = 0);

    /// Takes the current selection as the start point again; the dialog calls
    /// it whenever its settings change.
    void MarkStart();
    /// One run in the settings' mode; the result with the locked records and
    /// refused fields folded in (2036, 2037, 2038).
    Quarn::DBError Perform();

    uint64_t GetFoundCount() const { return mFound; }
    uint64_t GetReplacedCount() const { return mReplaced; }
    uint64_t GetRecordsCount() const { return mRecords; }
    uint64_t GetFieldsCount() const { return mFields; }

private:
    struct Place {
        uint64_t record{0};
        size_t field{0};
    };
    static constexpr size_t kNoField = static_cast<size_t>(-1);

    Quarn::DBError CheckCanRun() const;
    bool Backward() const { return mSettings.direction == FindReplaceSettings::kBackward; }
    /// The next place of the walk by direction and scopes; false at the end.
    bool Advance(Place& place) const;
    bool InScope(const Place& place) const;
    Quarn::DBError FindNext();
    Quarn::DBError ReplaceCurrentMatch();
    Quarn::DBError ReplaceAll();
    bool SelectionIsMatch(Quarn::unistring& text) const;
    void CountRefused(const Place& place);

    FindReplaceTarget& mTarget;
    FindReplaceSettings& mSettings;
    uint32_t mStepFlags;
    uint64_t mFound{0}, mReplaced{0}, mRecords{0}, mFields{0};
    uint32_t mLocked{0}, mRefused{0};
    /// The place being searched and where the next search in it starts.
    Place mCurrent;
    bool mHasCurrent{false};
    TextSearch mSearch;
    /// The start point: its place and the selection's ends.
    Place mStart;
    bool mHasStart{false};
    int64_t mStartBegin{-1}, mStartEnd{-1};
    bool mWrapped{false};
    bool mDone{false};
    /// Locks and refusals are counted once per record and once per field.
    uint64_t mLockedRecord{0};
    Place mRefusedPlace{0, kNoField};
};
