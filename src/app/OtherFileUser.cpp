#include "app/OtherFileUser.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "docwindow/WindowList.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/KTHost.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"

#include <memory>

namespace {

// How long a commit of the other user waits, in real time, for the host to
// tell the program's connection of it.
constexpr int kNoticeWaitMs = 10'000;

struct OtherUser {
    std::unique_ptr<Quarn::DBSession> session;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> file;
    /// The record being edited (`edit`), its lock held until let-go.
    std::unique_ptr<Quarn::DBRecord> editing;
    Quarn::KTSerialKey<9> editedTable;
    Quarn::KTSerialKey<9> editedRecord;
};

OtherUser& TheOtherUser() {
    static OtherUser other;
    return other;
}

// The file the run's user works in: the front window's. (The run's first
// file is the local copy it starts with, not a hosted file opened later.)
Quarn::OVWindowModel* RunWindow() {
    return GetFrontWindowModel();
}

// Opens the run's file a second time, in a session of its own named Pat:
// for a hosted file a connection of its own, logged on as the run's user is.
bool OpenAsOtherUser(OtherUser& other, std::string& error) {
    if (other.file) return true;
    Quarn::OVWindowModel* window = RunWindow();
    if (!window) {
        error = "no file is open";
        return false;
    }
    const Quarn::UniversalPath path = window->GetFileUser().GetPath();
    other.session = std::make_unique<Quarn::DBSession>();
    other.session->SetSessionName(u"Pat");
    Quarn::HostAddress host;
    std::string name;
    if (Quarn::SplitHostedPath(path, host, name))
        other.session->SetHostLogon(host, window->GetFileUser().GetSession().GetHostLogon(host));
    Quarn::DBError opening;
    other.session->OpenFileUser(opening, other.file, path, nullptr, {}, 0);
    if (opening.IsError() || !other.file) {
        error =
            "the file could not be opened a second time (error " + std::to_string(opening.GetError()) + ")";
        other.file = nullptr;
        other.session.reset();
        return false;
    }
    return true;
}

// The host tells the run's connection of the other user's commit: the
// program's clock runs on only once it has, so the run's next steps meet the
// notice as a user of another computer would a moment later.
void WaitForTheRunsNotice() {
    Quarn::OVWindowModel* window = RunWindow();
    Quarn::DBFile* file = window ? window->GetFileUser().GetMainFile() : nullptr;
    if (const Quarn::HostConnection* connection = file ? file->GetHostConnection() : nullptr)
        (void)connection->WaitForInput(kNoticeWaitMs);
}

Quarn::DBError ErrorOf(const Quarn::DBError& error, const char* what, std::string& text) {
    if (error.IsError()) text = std::string(what) + " (error " + std::to_string(error.GetError()) + ")";
    return error;
}

// Sets the field of the front window's record as the step says: with the
// record's lock for the commit (set), kept locked and uncommitted (edit), or
// committed without asking for the lock (write).
bool ChangeField(OtherUser& other, const Testing::OtherUserStep& step, std::string& error) {
    Quarn::OVWindowModel* window = RunWindow();
    const Quarn::DBRecordCursor* cursor = window ? window->GetCursor() : nullptr;
    if (!cursor || !cursor->GetRowSet() || !cursor->GetRowKey().GetValue()) {
        error = "the front window shows no record";
        return false;
    }
    if (other.editing) {
        error = "another record is being edited";
        return false;
    }
    if (!OpenAsOtherUser(other, error)) return false;
    Quarn::DBFileUser& file = *other.file;
    const Quarn::KTSerialKey<9> table = cursor->GetRowSet()->GetTableKey();
    const Quarn::KTSerialKey<9> record = cursor->GetRowKey();
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(table);
    Quarn::KTSerialKey<9> field;
    if (!fields || !fields->GetKeyByName(Quarn::unistring::FromUTF8(step.field), field)) {
        error = "the record has no field " + step.field;
        return false;
    }
    const bool locks = step.action != Testing::OtherUserStep::kWrite;
    if (locks) {
        if (const Quarn::DBError locked = Quarn::DBLockMgr::sLockMgr.LockRecord(file, table, record);
            locked.IsError()) {
            const Quarn::DBLockError* holder = Quarn::DBLockError::Retrieve(locked);
            error = "the record is in use" +
                    (holder ? " by " + holder->GetConflictNameList().ToUTF8() : std::string());
            return false;
        }
    }
    // As a client does on the first change, what others committed is read first.
    auto changed = std::make_unique<Quarn::DBRecord>(file, table, record);
    Quarn::DBData value;
    Quarn::DBError result = ErrorOf(file.GetMainFile()->Refresh(), "the host could not be read", error);
    if (!result.IsError()) result = ErrorOf(value.SetAsText(step.value), "the value was refused", error);
    if (!result.IsError())
        result = ErrorOf(changed->SetFieldData(field, value), "the value was refused", error);
    if (!result.IsError() && step.action == Testing::OtherUserStep::kEdit) {
        other.editing = std::move(changed);
        other.editedTable = table;
        other.editedRecord = record;
        return true;
    }
    if (!result.IsError()) result = ErrorOf(changed->Commit(), "the commit was refused", error);
    if (locks) Quarn::DBLockMgr::sLockMgr.UnlockRecord(file, table, record);
    if (result.IsError()) return false;
    WaitForTheRunsNotice();
    return true;
}

// Commits the record being edited, lets go of the other user's locks and
// closes its opening of the file.
bool LetGo(OtherUser& other, std::string& error) {
    if (!other.file) return true;
    const bool edited = other.editing != nullptr;
    bool committed = true;
    if (edited) {
        committed = !ErrorOf(other.editing->Commit(), "the commit was refused", error).IsError();
        other.editing.reset();
        Quarn::DBLockMgr::sLockMgr.UnlockRecord(*other.file, other.editedTable, other.editedRecord);
    }
    Quarn::DBError closing;
    other.session->CloseFileUser(closing, other.file.get());
    other.file = nullptr;
    other.session.reset();
    if (edited && committed) WaitForTheRunsNotice();
    return committed;
}

} // namespace

bool ActAsOtherFileUser(const Testing::OtherUserStep& step, std::string& error) {
    OtherUser& other = TheOtherUser();
    switch (step.action) {
    case Testing::OtherUserStep::kLetGo:
        return LetGo(other, error);
    case Testing::OtherUserStep::kSet:
    case Testing::OtherUserStep::kEdit:
    case Testing::OtherUserStep::kWrite:
        return ChangeField(other, step, error);
    case Testing::OtherUserStep::kHold:
        break;
    }
    if (!OpenAsOtherUser(other, error)) return false;
    if (const Quarn::DBError locked = Quarn::DBLockMgr::sLockMgr.LockSchema(*other.file); locked.IsError()) {
        error = "the file's definitions are held by another user already";
        return false;
    }
    return true;
}
