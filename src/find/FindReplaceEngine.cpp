/*
 * Walks the records and fields of a target from a start point, searches each text for the next
 * match, selects it and, depending on the mode, replaces it. Perform runs one command: it checks
 * that it may run, takes up the user's selection, then calls FindNext, ReplaceCurrentMatch or
 * both, and Replace All alternates the two until mDone. mCurrent and mSearch carry the position
 * from one run to the next, while mStart, mStartBegin and mStartEnd hold where a run that goes
 * round has to stop. Replacing works on the target's selection, so a match has to be selected
 * before it can be replaced.
 */
#include "find/FindReplaceEngine.h"

#include "ovengine/DataEntryView.h"

using namespace Quarn;

namespace {

constexpr int32_t kCancelled = 1, kTextTooLong = 2013, kTriggerTookEvent = 3000;

} // namespace

// Both references are kept and the target is queried at once, so it must be ready to answer here
// and, like the settings, outlive the engine.
FindReplaceEngine::FindReplaceEngine(FindReplaceTarget& target, FindReplaceSettings& settings, uint32_t stepFlags)
    : mTarget(target), mSettings(settings), mStepFlags(stepFlags) {
    MarkStart();
}

void FindReplaceEngine::MarkStart() {
    size_t field = kNoField;
    int64_t start = -1, end = -1;
    const uint64_t record = mTarget.GetCurrentRecord();
    if (record != 0 && mTarget.GetSelection(field, start, end)) {
        mCurrent = {record, field};
        mHasCurrent = true;
        mSearch.start = start;
        mSearch.end = end;
        mSearch.position = Backward() ? start - 1 : end;
    } else {
        // Nothing edited: the walk begins at the current record's first field
        // in the direction, searched whole.
        const size_t count = mTarget.GetFieldCount();
        mCurrent = {record != 0 ? record : 1, Backward() && count > 0 ? count - 1 : 0};
        mHasCurrent = false;
        // An empty start range at 0: this field gets searched whole at first, so after going round
        // any match in it ends past 0 and stops the run.
        start = end = 0;
        mSearch.start = mSearch.end = -1;
        // -2 marks a text not searched yet, which FindNext turns into a real position once it
        // knows the length; -1 means a backward search has used up its text.
        mSearch.position = -2;
    }
    mStart = mCurrent;
    mHasStart = mHasCurrent;
    mStartBegin = start;
    mStartEnd = end;
    mWrapped = false;
    mDone = false;
    mFound = mReplaced = 0;
    mRecords = mTarget.GetRecordCount() > 0 && !mSettings.findText.empty() ? 1 : 0;
    mFields = mHasCurrent && !mSettings.findText.empty() ? 1 : 0;
}

DBError FindReplaceEngine::CheckCanRun() const {
    if (mTarget.GetUserMode() != DataEntryView::kBrowseMode) return DBError(kCannotRun);
    if (mSettings.fieldScope == FindReplaceSettings::kCurrent) {
        size_t field = kNoField;
        int64_t start = -1, end = -1;
        if (!mTarget.GetSelection(field, start, end)) return DBError(kNotInTextField);
        if (mTarget.IsContainerField(field)) return DBError(kInContainer);
    }
    return DBError();
}

bool FindReplaceEngine::InScope(const Place& place) const {
    if (place.record == 0 || place.record > mTarget.GetRecordCount()) return false;
    if (place.field >= mTarget.GetFieldCount() || mTarget.IsContainerField(place.field)) return false;
    if (mSettings.fieldScope == FindReplaceSettings::kCurrent && place.field != mStart.field) return false;
    return mSettings.recordScope != FindReplaceSettings::kCurrent || place.record == mStart.record;
}

// Steps through places without checking them, containers included; FindNext filters them with
// InScope. Backward from field 0 of record 5 leads to the last field of record 4. Taking fields -
// 1 relies on FindNext having returned early for a layout without fields.
bool FindReplaceEngine::Advance(Place& place) const {
    const size_t fields = mTarget.GetFieldCount();
    const bool currentField = mSettings.fieldScope == FindReplaceSettings::kCurrent;
    const bool currentRecord = mSettings.recordScope == FindReplaceSettings::kCurrent;
    if (Backward()) {
        if (!currentField && place.field > 0) {
            --place.field;
            return true;
        }
        if (currentRecord || place.record <= 1) return false;
        --place.record;
        place.field = currentField ? mStart.field : fields - 1;
        return true;
    }
    if (!currentField && place.field + 1 < fields) {
        ++place.field;
        return true;
    }
    if (currentRecord || place.record >= mTarget.GetRecordCount()) return false;
    ++place.record;
    place.field = currentField ? mStart.field : 0;
    return true;
}

void FindReplaceEngine::CountRefused(const Place& place) {
    // Only the last refused place is remembered, so several refused matches in one field count
    // once as long as they come in a row.
    if (mRefusedPlace.record == place.record && mRefusedPlace.field == place.field) return;
    ++mRefused;
    mRefusedPlace = place;
}

DBError FindReplaceEngine::FindNext() {
    if (mSettings.findText.empty() || mTarget.GetRecordCount() == 0 || mTarget.GetFieldCount() == 0) {
        mDone = true;
        return DBError();
    }
    Place place = mCurrent;
    // The first place goes on from where the last search in it stopped; places reached by Advance
    // are searched whole.
    bool fresh = mSearch.position == -2;
    for (;;) {
        const bool atStart = place.record == mStart.record && place.field == mStart.field;
        unistring text;
        if (InScope(place)) {
            if (DBError error = mTarget.ReadText(place.record, place.field, text); error.IsError()) {
                CountRefused(place);
            } else {
                if (fresh) mSearch.Restart(text.size(), Backward());
                while (FindNextInText(text, mSettings, mSearch)) {
                    ++mFound;
                    // Gone round: the start's own field is searched up to where the run began.
                    if (mWrapped && atStart && mSearch.end > mStartEnd) {
                        // The match lies beyond the start, so it is taken out of the count again.
                        // If the run began at a selection from 10 to 13, a match ending at 13 is
                        // still selected, while one ending at 23 ends the run.
                        --mFound;
                        mDone = true;
                        return DBError();
                    }
                    const DBError selected = mTarget.SelectText(place.record, place.field, mSearch.start, mSearch.end);
                    // A trigger that took the event ends this run, but the place is kept for the
                    // next one. Any other failure counts as a refusal and the search goes on
                    // behind the match in the same text.
                    if (!selected.IsError() || selected.GetError() == kTriggerTookEvent) {
                        mCurrent = place;
                        mHasCurrent = !selected.IsError();
                        return selected;
                    }
                    CountRefused(place);
                }
            }
        }
        // Needed when the start's text holds no further match, cannot be read or is out of scope;
        // otherwise the walk would run on past the start a second time.
        if (mWrapped && atStart) {
            mDone = true;
            return DBError();
        }
        const uint64_t record = place.record;
        if (!Advance(place)) {
            if (mSettings.direction != FindReplaceSettings::kAll || mWrapped) {
                mDone = true;
                return DBError();
            }
            // Going round happens once, and only in the all direction: reaching the end again
            // finishes the run.
            mWrapped = true;
            place = {mSettings.recordScope == FindReplaceSettings::kCurrent ? mStart.record : 1,
                     mSettings.fieldScope == FindReplaceSettings::kCurrent ? mStart.field : 0};
        }
        if (place.record != record) ++mRecords;
        if (InScope(place)) ++mFields;
        fresh = true;
    }
}

// Fills text with the whole field when it gets as far as reading it, which ReplaceCurrentMatch
// then uses for its length check.
bool FindReplaceEngine::SelectionIsMatch(unistring& text) const {
    size_t field = kNoField;
    int64_t start = -1, end = -1;
    if (!mTarget.GetSelection(field, start, end) || mSettings.findText.empty()) return false;
    if (end - start != static_cast<int64_t>(mSettings.findText.size())) return false;
    if (mTarget.ReadText(mTarget.GetCurrentRecord(), field, text).IsError()) return false;
    // A forward search from the selection's start returns that same start only if the match is
    // right there; a later match gives a larger number.
    return FindLiteralInText(text, mSettings.findText, start, false, mSettings.matchCase) == start;
}

DBError FindReplaceEngine::ReplaceCurrentMatch() {
    unistring text;
    // Nothing to replace is no error, so Replace All can call this before its first search.
    if (!SelectionIsMatch(text)) return DBError();
    size_t field = kNoField;
    int64_t start = -1, end = -1;
    mTarget.GetSelection(field, start, end);
    const Place place{mTarget.GetCurrentRecord(), field};
    const auto replaceLength = static_cast<int64_t>(mSettings.replaceText.size());
    if (static_cast<uint64_t>(text.size()) - static_cast<uint64_t>(end - start) + mSettings.replaceText.size() >=
        0xFFFFFFFFull) {
        mDone = true;
        return DBError(kTextTooLong);
    }
    const DBError error = mTarget.ReplaceSelection(mSettings.replaceText);
    if (error.GetError() == kRecordInUse) {
        // Several matches in one locked record raise the count once; mSearch stays as it was, so
        // the next search moves on.
        if (mLockedRecord != place.record) ++mLocked;
        mLockedRecord = place.record;
        return error;
    }
    if (error.IsError()) {
        CountRefused(place);
        return error;
    }
    ++mReplaced;
    const int64_t grown = replaceLength - (end - start);
    const bool inStart = place.record == mStart.record && place.field == mStart.field;
    if (inStart && !mWrapped && start == mStartBegin && end == mStartEnd) {
        // The start's own match is replaced: going round must not take the
        // replacement for new text, even when it holds the find text.
        mStartEnd = mStartBegin;
    } else if (inStart && mWrapped && end <= mStartBegin) {
        // A replacement before the start shifts it. With the start at 10 to 13, replacing 2 to 5
        // by five characters grows the text by 2, and the start becomes 12 to 15.
        mStartBegin += grown;
        mStartEnd += grown;
    }
    mCurrent = place;
    mHasCurrent = true;
    mSearch.start = start;
    // The search goes on behind the replacement, so replacing "a" by "aa" does not find its own
    // result forever. Backward, the next match has to end at or before start: from 10 with three
    // characters to find, it begins at 7 or lower.
    mSearch.end = start + replaceLength;
    if (Backward())
        mSearch.position = start - static_cast<int64_t>(mSettings.findText.size());
    else
        mSearch.position = mSearch.end;
    // Start 1 with three characters to find would give -2, the mark for an unsearched text, and
    // the field would be searched whole again.
    if (mSearch.position < 0 && Backward()) mSearch.position = -1;
    return DBError();
}

DBError FindReplaceEngine::ReplaceAll() {
    if ((mStepFlags & kNoDialogsFlag) == 0 && !mTarget.ConfirmReplaceAll(mSettings)) return DBError(kCancelled);
    // Resets the counts and the start after the user has answered, so the run covers the selection
    // as it is now.
    MarkStart();
    DBError result;
    while (!mDone) {
        // Locked and refused replacements do not stop the loop; they are kept in the counts. Only
        // a text that would grow too long ends it early.
        if (ReplaceCurrentMatch().GetError() == kTextTooLong) return DBError(kTextTooLong);
        result = FindNext();
        // mDone stays false here, so Perform returns the trigger's result without folding counts
        // or showing a summary.
        if (result.GetError() == kTriggerTookEvent) break;
    }
    return result;
}

DBError FindReplaceEngine::Perform() {
    if (DBError error = CheckCanRun(); error.IsError()) return error;
    mLocked = mRefused = 0;
    mLockedRecord = 0;
    mRefusedPlace = {0, kNoField};
    mDone = false;
    // A selection the user made since the last run is where this one goes on from.
    size_t field = kNoField;
    int64_t start = -1, end = -1;
    // If the selection is still the one mSearch left, its position is kept; otherwise the search
    // restarts beside the new selection.
    if (mTarget.GetSelection(field, start, end) &&
        (!mHasCurrent || mCurrent.field != field || mCurrent.record != mTarget.GetCurrentRecord() ||
         mSearch.start != start || mSearch.end != end)) {
        mCurrent = {mTarget.GetCurrentRecord(), field};
        mHasCurrent = true;
        mSearch.start = start;
        mSearch.end = end;
        mSearch.position = Backward() ? start - 1 : end;
    }
    DBError result;
    switch (mSettings.mode) {
    case FindReplaceSettings::kReplaceAndFind:
        (void)ReplaceCurrentMatch();
        // What the replacement ran into is dropped, so the result tells only about the search that
        // follows.
        mLocked = mRefused = 0;
        result = FindNext();
        break;
    case FindReplaceSettings::kReplace:
        result = ReplaceCurrentMatch();
        mLocked = mRefused = 0;
        break;
    case FindReplaceSettings::kReplaceAll:
        result = ReplaceAll();
        break;
    default:
        result = FindNext();
        break;
    }
    // A selected match, a cancelled Replace All or a trigger leaves mDone false and returns as it
    // is.
    if (!mDone) return result;
    result = FoldFindReplaceCounts(result, mTarget.GetUserMode(), mLocked, mRefused);
    if (mSettings.mode == FindReplaceSettings::kReplaceAll && (mStepFlags & kNoDialogsFlag) == 0)
        mTarget.ShowSummary(result, mFound, mReplaced, mRecords, mFields);
    else
        mTarget.Beep();
    return result;
}
