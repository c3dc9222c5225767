#pragma once

#include "basekit/Forward.h"
#include "basekit/RefCountedObj.h"
#include "dbcore/DBError.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ViewEvent;

namespace Quarn {

class ActiveObjectBase;
class DBData;
class DBField;
class DBFieldSpec;
class DBFileUser;
class DBRecord;
class DBRecordCursor;
class DBRequestSet;
class DBRowSet;
class DBSortSpec;
class LayoutObject;
class OVFileUser;
class OVLayout;
class OVSession;
class ReplaceSettings;
struct ReplaceSerialNumType;

/// The data-entry side of a window: the layout it shows, its user mode and
/// view style, its found set and current record, and its active object.
/// OVWindowModel adds the window; the program's document window derives from
/// that and hears of every change through the virtual operations below.
/// Elsewhere this face of the window is called its DataEntryModel.
class DataEntryView : public RefCountedObj {
public:
    enum UserMode : int32_t {
        kBrowseMode = 0,
        kFindMode = 1,
        kLayoutMode = 2,
        kPreviewMode = 3,
        kPrintMode = 4,
    };
    enum ViewStyle : int32_t { kFormView = 0, kListView = 1, kTableView = 2 };

    DataEntryView(OVFileUser& fileUser, const KTAbstractKey& layoutKey);
    /// A new window's data entry, copied from another's: the same file, mode,
    /// view style, found set and current record, shown in layoutKey's layout.
    DataEntryView(const DataEntryView& source, const KTAbstractKey& layoutKey);
    ~DataEntryView() override;
    DataEntryView& operator=(const DataEntryView&) = delete;

    /// Loads the layout (none when the file has no layout of the key) and,
    /// unless copied, finds every record of the layout's table occurrence
    /// with the first one current; then the active object is made. Called
    /// once, by the session, after the window object was made.
    virtual DBError Init();
    bool IsInitialized() const { return mInitialized; }

    OVFileUser& GetFileUser() const { return *mFileUser; }
    OVSession& GetSession() const;

    /// The layout shown; none for a file without layouts.
    OVLayout* GetLayout() const { return mLayout.get(); }
    /// The kind of the view part that shows the object: the type of the part
    /// its outermost object list lies in; kNoViewPart when it lies in none.
    static constexpr int32_t kNoViewPart = 9;
    int32_t FindOwningViewPartType(const LayoutObject& object) const;
    const KTSerialKey<9>& GetLayoutKey() const { return mLayoutKey; }
    /// Shows another layout: loads it, finds all records again when its table
    /// occurrence differs (the current record kept when it is among them), and
    /// calls OnLayoutChange. kDataMissing for a key that is no layout of the file.
    virtual DBError GotoLayout(const KTAbstractKey& layoutKey);

    int32_t GetUserMode() const { return mUserMode; }
    /// The mode the window was in before its current one; browse for a new window.
    int32_t GetPreviousUserMode() const { return mPreviousUserMode; }
    /// Changes the mode: the active object is left first (its changes kept
    /// when commit is set); notify false skips OnModeChange. kInvalidRequest
    /// for a mode that is not one.
    virtual DBError SetUserMode(int32_t mode, bool commit = true, bool notify = true);
    int32_t GetViewStyle() const { return mViewStyle; }
    /// kInvalidRequest for a style that is not one; OnViewChange on a change.
    virtual DBError SetViewStyle(int32_t style);
    bool IsMultiRowView() const { return mViewStyle != kFormView; }
    bool IsListView() const { return mViewStyle == kListView; }
    bool IsTableView() const { return mViewStyle == kTableView; }
    /// The zoom of the content: 1.0 for 100 percent.
    double GetScaleFactor() const { return mScaleFactor; }
    /// Asks the window for the zoom; the window decides what it keeps.
    virtual void SetScaleFactor(double factor) { mScaleFactor = factor; }
    /// Keeps the factor the window shows its content at.
    void RetainScaleFactor(double factor) { mScaleFactor = factor; }

    /// The found set and the current record; none before Init, and for a
    /// window without a layout or whose layout shows no table occurrence.
    DBRowSet* GetRowSet() const;
    DBRecordCursor* GetCursor() const { return mCursor.get(); }
    /// Makes the record at an offset (from 1) of the found set current; the
    /// active object is left first. kDataMissing outside the found set.
    DBError SelectRow(uint64_t offset);
    /// Finds the records in which every word of the text begins a word of some
    /// field shown on the layout; the found set is replaced. 401 when none
    /// matches, and the found set stays.
    DBError QuickFind(const unistring& text);
    /// Replaces the found set (of the layout's table occurrence) with the
    /// records that meet the requests; the first becomes current. 401 when
    /// none does: the found set then stays as it was.
    DBError FindRecords(const DBRequestSet& requests);
    /// Puts records made elsewhere (an import) after the found set; the first
    /// of them becomes current. kInvalidRequest for a window without a found set.
    DBError AddRowsToFoundSet(const std::vector<KTSerialKey<9>>& keys);
    /// The window's requests: find mode's rows, those a recalled find loads
    /// for find mode, and after a find the ones it performed. Empty until
    /// something sets them or find mode is entered.
    DBRequestSet& GetRequestSet() { return mRequests; }
    /// Shows all records of the layout's table occurrence again.
    virtual DBError ShowAllRecords();
    /// Puts the found set in the order the sort levels give (the found set's own
    /// order when none is given), asking the window for it first when ask is
    /// set; the current record stays current. The active object is left
    /// first, keeping its changes. 1 when the window's answer is Cancel;
    /// an order the file cannot sort by is refused with nothing moved.
    DBError SortRecords(bool ask, const DBSortSpec* sortSpec);
    /// Puts the found set back in the order its records were made.
    DBError UnsortRecords();
    /// After a record of the found set changed: a sorted set whose order is
    /// kept (DBSortSpec::kKeepOnChange clear) is sorted again, so that the
    /// record takes its place; the current record stays current. A set the
    /// file can no longer sort stays as it is.
    void KeepRowsSorted();
    /// The window's answer when a sort asks for its order: false for Cancel;
    /// unsort set when the user asked for the order of creation instead. The
    /// engine's window has no one to ask and answers Cancel.
    virtual bool SpecifySortSpec(DBSortSpec& sortSpec, bool& unsort);

    /// Replaces the value of the field being edited, in every record of the
    /// found set, with what the window's answer to SpecifyReplace chose: the
    /// field's value in the current record, serial numbers, or a formula's
    /// result for each record. The entry is left first, keeping its changes;
    /// the records are written in one task. A record that another window is changing is left as
    /// it is: the run goes on and ends with kRecordsLocked counting those
    /// records and the found set's. 1 when the answer is Cancel;
    /// kInvalidRequest without a field of the found set's table being edited
    /// or for a field whose values are not entered; kFieldValueNotValid (with
    /// the field) for a serial start without a number. A replace cannot be undone.
    /// The records are written in batches, each in one transaction; Cancel
    /// is taken between batches and ends with kReplaceStopped counting the
    /// records written and the found set's. A batch that fails (a value the
    /// field cannot take, a formula's error, a write refused) is rolled back
    /// whole: after earlier batches were written the run ends with
    /// kReplaceIncomplete, with the same counts and the failure's code as
    /// extended error; before any, with the failure's own error. A record
    /// whose new value fails the field's rules that hold always is left as
    /// it was and counted: the run ends with kRecordsNotValid.
    DBError ReplaceRecords();
    /// "^1 of ^2 records could not be processed": some were held elsewhere.
    static constexpr int32_t kRecordsLocked = 2036;
    /// "^1 of ^2 records were left as they were: the new value does not meet
    /// the field's validation rules." Those held elsewhere are counted in.
    static constexpr int32_t kRecordsNotValid = 2060;
    /// A copy Duplicate Record did not make: a value of it fails a rule of its
    /// field that holds always and lets no one keep it. The alert gives the
    /// rule's words, which name the field; the rule's own code is the
    /// extended error.
    static constexpr int32_t kCopyNotValid = 2061;
    /// "The replace was stopped: ^1 of ^2 records were changed."
    static constexpr int32_t kReplaceStopped = 2058;
    /// "Only ^1 of ^2 records were changed: a record could not be written, ..."
    static constexpr int32_t kReplaceIncomplete = 2059;
    /// The choices of the last replace, which the next one starts from.
    ReplaceSettings& GetReplaceSettings() const { return *mReplaceSettings; }
    /// The window's answer when a replace asks for its choices: the error is
    /// left 0 to go on, else the reason (1 for Cancel). The field's value in
    /// the current record is given for the choice of current contents. The
    /// engine's window has no one to ask and answers Cancel.
    virtual void SpecifyReplace(DBError& error, ReplaceSettings& settings, const DBData& current, DBField& field);
    /// What the field offers for serial numbers; true when its entry options
    /// enter serial numbers by themselves.
    static bool FetchSerialNumData(const DBField& field, ReplaceSerialNumType& serial);
    /// Whether another window of the file has begun changing the record.
    bool IsRecordHeldElsewhere(const KTAbstractKey& recordKey) const;

    /// Find mode. Its rows are the window's find requests, one of them
    /// current: SelectRow goes to a request, CreateRow adds one (a copy of the
    /// current one when duplicating), DeleteRow deletes the current one. The
    /// active object edits the current request's criterion of the field it
    /// shows, and the fields draw it.
    ///
    /// Enters find mode: with newRequests one empty request, else the requests
    /// last performed (one empty request when none was).
    DBError EnterFindMode(bool newRequests);
    const DBRequestSet& GetRequests() const { return mRequests; }
    /// Replaces the window's requests with a copy of these (the layout's
    /// occurrence becomes theirs); SetupRequestSet then shows them.
    void SetRequests(const DBRequestSet& requests);
    /// Readies the requests for find mode: at least one request, of the
    /// layout's occurrence; toFirst makes the first current (else the current
    /// one stays when it is still there); notify redraws.
    DBError SetupRequestSet(bool toFirst, bool notify);
    /// The current request, from 1; 0 outside find mode.
    uint64_t GetCurrentRequest() const { return mUserMode == kFindMode ? mCurrentRequest + 1 : 0; }
    uint64_t GetRequestCount() const { return mRequests.GetRequestCount(); }
    /// The criterion typed for the field in the current request (row 0) or
    /// in the request at a row (from 1).
    unistring GetCriterion(const DBFieldSpec& field, uint64_t row = 0) const;
    /// Sets the field's criterion in the current request; an empty text takes it out.
    DBError SetCriterion(const DBFieldSpec& field, const unistring& text);
    bool IsOmitRequest() const { return mRequests.IsOmitRequest(mCurrentRequest); }
    DBError SetOmitRequest(bool omit);
    /// Performs the window's requests: the records that meet them become
    /// the found set (constrain: only those of the found set; extend: added
    /// to it), the first current, and the window goes to browse mode.
    /// kNoFindCriteria (400) for requests without any criterion; 401 when no
    /// record meets them, the found set and the mode staying as they were;
    /// a criterion that is no value of its field (500-508) carries the field
    /// as a DBFieldError. The window answers the query errors first
    /// (ConfirmQueryResult) and the answer is acted on: 16 (modify the find)
    /// goes to find mode with the same requests; 1 (cancel) leaves find mode
    /// for browse mode with the found set as it was. The answer is the result.
    DBError FindRecords(bool constrain, bool extend);
    /// Finds the records whose value of the entered field equals the value
    /// being edited (letter case aside), as FindRecords does with one
    /// request: a new found set, or (constrain) only those of the found set,
    /// or (extend) those added to it. The request becomes the last find.
    /// kInvalidRequest outside browse mode or without an entered field.
    DBError FindMatchingRecords(bool constrain, bool extend);
    /// The engine's question after a find that failed; the window may show it
    /// and change the error to the user's answer. The engine asks no one.
    virtual void ConfirmQueryResult(DBError& error);

    /// Enters an object of the layout at a repetition (from 1) for the current
    /// record, with the active object's entry flags (kSelectAllOnEntry: a
    /// field entered from the keyboard shows its whole value selected).
    /// kDataMissing for a key that is no object of the layout.
    DBError GotoObject(const KTAbstractKey& objectKey, int32_t repetition = 1, uint32_t enterFlags = 0);
    /// Goes to an object in a record row: the row (an offset from 1 in the
    /// found set; none, or not above 0, for the current record) becomes the
    /// current record first, the record left committed as any record change
    /// commits it; then the object is entered at the repetition, in the
    /// portal row (the null key outside portals). kNoObjectKey enters nothing
    /// and leaves the active object, keeping its changes. kDataMissing for a
    /// row outside the found set or a key that is no object of the layout;
    /// either leaves the current record as it was.
    DBError GotoObject(const KTAbstractKey& objectKey, int32_t repetition, const KTAbstractKey& portalRowKey,
                       const int64_t* row, const ViewEvent* event, int32_t styleState);
    /// The active object, once Init made it; none when the window makes none.
    virtual ActiveObjectBase* GetActiveObject() const { return mActiveObject.get(); }
    /// Leaves the active object keeping its changes.
    DBError CommitRecord();
    /// Whether the object may be entered now: it is on the layout, the window
    /// is in browse or find mode, and its hide condition does not hide it.
    bool CanEnterObject(const KTAbstractKey& objectKey) const;
    /// Enters the field for the current record: the active object when it
    /// shows that field already (it is refocused), else the layout's first
    /// object that shows it. kDataMissing for a field of another file or one
    /// the layout does not show.
    DBError GotoField(const DBFileUser& fileUser, const DBFieldSpec& field);
    /// Leaves the active object dropping the changes of its entry.
    DBError Abort();
    /// Sets a field of the current record, as a script step does: the active
    /// object is left first keeping its changes, the value is converted to the
    /// field's type and written in one transaction. Refused as the record
    /// operations refuse (kAccessDenied, kInvalidRequest outside browse mode
    /// or without a current record); kInvalidRequest as well for a field of
    /// another occurrence or one that is not a data field; 301 while another
    /// window holds the record.
    DBError SetCurrentFieldData(const DBFieldSpec& field, const DBData& value);

    /// Message codes of the questions the record operations ask the session
    /// (DBSession::ConfirmAction); only the answer 1 goes on.
    static constexpr int32_t kConfirmDeleteRecord = 3304;
    static constexpr int32_t kConfirmDeleteAll = 3305;
    static constexpr int32_t kConfirmRevertRecord = 3309;
    /// The find alert's answer that goes back to find mode.
    static constexpr int32_t kModifyFindAnswer = 16;

    /// The record operations of data entry. Each leaves the active object
    /// first (keeping its changes, but for a revert), writes in one
    /// transaction and keeps the found set and the current record following
    /// what it did. kAccessDenied, with nothing done, for an account that may
    /// not change the layout's records or a file that may not be written;
    /// kInvalidRequest outside browse mode or without a found set; 1 when
    /// the user declines the question.
    ///
    /// A new record (a copy of the current one's values when duplicate is
    /// set) added at the end of the found set and made current. New portal
    /// rows are not built: inPortal gives kInvalidRequest.
    virtual DBError CreateRow(bool confirm, bool duplicate, bool inPortal, bool commitFirst);
    /// Whether a delete now means the active portal row (portal set) or the
    /// current record; either way nothing is deleted here.
    virtual DBError ResolveAmbiguousDelete(bool confirm, bool& portal);
    /// Deletes the current record from the file and the found set; the
    /// record after it becomes current, the last one when it was last.
    virtual DBError DeleteRow(bool confirm);
    /// Portal rows are not deleted on their own yet: kInvalidRequest.
    virtual DBError DeletePortalRow(bool confirm);
    /// Deletes every record of the found set; the found set is then empty.
    virtual DBError DeleteAllRows(bool confirm);
    /// Drops what was typed into the current record since it was entered.
    virtual DBError Abort(bool confirm);
    /// Takes the current record out of the found set (current set), or a
    /// number of records from the current one on, which the window's answer
    /// to SpecifyOmitCount gives (confirm: ask; else one). The record after
    /// them becomes current, the last one when they were last. 1 when the
    /// answer is Cancel; an answer of 0 omits nothing; a count past the end
    /// of the found set takes the records to its end. kInvalidRequest
    /// without a found set, kDataMissing without a current record.
    virtual DBError OmitRecords(bool current, bool confirm);
    /// The most records an omit of several may take: the current one and
    /// those after it; 0 without a current record.
    uint64_t GetOmitMaximum() const;
    /// Looks up again, in every record of the found set, the fields whose
    /// lookups the active field (their match field, of the found set's
    /// occurrence) feeds: each takes the value of its first related record,
    /// or, without one, what its lookup says (DBField::LookupDef). The window
    /// confirms first (ConfirmRelookup); the entry is left keeping its
    /// changes; each record is written as it is reached, in one task whose
    /// abort keeps what was written; a record another window is changing is
    /// left and counted (kRecordsLocked). 1 when the answer is Cancel;
    /// kInvalidRequest without an active field that feeds a lookup.
    DBError RelookupRecords();
    /// Whether the field, of the found set's occurrence, feeds a lookup.
    bool IsLookupMatchField(const DBFieldSpec& field) const;
    /// A record's match field took a new value: the fields whose lookups it
    /// feeds take theirs in the record, written with it; those set are added
    /// to `changed`. Nothing for a field that feeds no lookup.
    DBError LookUpFromMatchField(const DBFieldSpec& match, const DBData& matchValue, DBRecord& record,
                                 std::vector<KTSerialKey<9>>& changed) const;
    /// The window's question before a relookup of the match field; the
    /// engine's window has no one to ask and answers no.
    virtual bool ConfirmRelookup(const DBField& matchField);
    /// The window's answer when an omit asks how many records to take: false
    /// for Cancel. The engine's window has no one to ask and answers Cancel.
    virtual bool SpecifyOmitCount(int64_t& count);
    /// The found set becomes the records of the table it did not hold.
    virtual DBError FindOmittedRecords();
    /// The current record's values of the fields the layout shows, in the
    /// layout's order, as one line separated by tabs. kDataMissing without a
    /// current record.
    DBError GetRecordAsText(unistring& text) const;

    /// Opens the layout shown for changes: the file user claims its definition
    /// for this window (DBFileUser::ClaimDefinition), until the window leaves
    /// layout mode, shows another layout or ends. kInvalidRequest without a
    /// layout; kDefinitionInUse while another window has it open.
    DBError OpenLayoutForEditing();
    bool IsLayoutOpenForEditing() const { return mLayoutClaimed; }

    /// The window leaves its mode for newMode: SetUserMode calls it before the
    /// change; an error keeps the mode.
    virtual DBError ExitMode(int32_t newMode);

    /// Idle time: modal says modal interface is up.
    virtual void OnIdle(bool modal);

protected:
    /// After the mode changed from oldMode.
    virtual void OnModeChange(int32_t oldMode);
    virtual void OnViewChange();
    /// After the layout was loaded; switched says another layout is now shown.
    virtual void OnLayoutChange(bool switched);
    /// After the current record or the found set changed.
    virtual void OnRecordChange();
    /// After a find made the records it found the found set.
    virtual void OnRecordsFound() {}
    /// The found set keeps its records in another order; views of many rows redraw them.
    virtual void OnRowsReordered() {}
    /// The window shows another found set, or the found set gained or lost
    /// records: rows bound to the records of the one before are stale.
    virtual void OnFoundSetChange() {}
    /// Makes the window's active object; the engine's window has none.
    virtual ActiveObjectBase* CreateActiveObject();

private:
    DBError LoadLayout(const KTAbstractKey& layoutKey, std::unique_ptr<OVLayout>& layout);
    /// Table view outside layout mode shows a layout not made as a table
    /// through its table layout; any other view through its form.
    DBError UpdateTableLayoutLoad();
    void StoreNewTableLayout();
    DBError FindAllRecords(const KTAbstractKey& keepRow);
    KTSerialKey<9> CurrentRowKey() const;
    DBError PerformRequests(bool constrain, bool extend);
    DBError GotoRequest(uint64_t row);
    DBError NewRequest(bool duplicate);
    DBError DeleteRequest();
    void SetFoundSet(DBRowSet* rowSet, uint64_t currentOffset);
    KTKey<255> LayoutDefinitionPath() const;
    DBError CheckRecordChange(bool confirm, int32_t question) const;
    DBError LeaveEntry(bool save);
    void ReleaseLayoutClaim();

    RefCountedObjPtr<OVFileUser> mFileUser;
    KTSerialKey<9> mLayoutKey;
    std::unique_ptr<OVLayout> mLayout;
    int32_t mUserMode{kBrowseMode};
    int32_t mPreviousUserMode{kBrowseMode};
    int32_t mViewStyle{kFormView};
    double mScaleFactor{1.0};
    RefCountedObjPtr<DBRecordCursor> mCursor;
    std::unique_ptr<ActiveObjectBase> mActiveObject;
    DBRequestSet mRequests;
    /// What the last find performed, for Modify Last Find.
    DBRequestSet mLastFind;
    std::unique_ptr<ReplaceSettings> mReplaceSettings;
    size_t mCurrentRequest{0};
    bool mCopied{false};
    bool mInitialized{false};
    bool mLayoutClaimed{false};
};

/// The window's data-entry face under the name other code uses for it.
using DataEntryModel = DataEntryView;

} // namespace Quarn
