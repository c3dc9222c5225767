#include "app/OtherFileUser.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBSession.h"

#include <memory>
#include <vector>

namespace {

struct OtherUser {
    std::unique_ptr<Quarn::DBSession> session;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> file;
};

OtherUser& TheOtherUser() {
    static OtherUser other;
    return other;
}

} // namespace

bool ActAsOtherFileUser(bool hold, std::string& error) {
    OtherUser& other = TheOtherUser();
    if (!hold) {
        if (!other.file) return true;
        Quarn::DBError closing;
        other.session->CloseFileUser(closing, other.file.get());
        other.file = nullptr;
        other.session.reset();
        return true;
    }
    if (!other.file) {
        COVProApp* app = COVProApp::GetApp();
        OVAppSession* session = app ? app->GetSession() : nullptr;
        std::vector<Quarn::RefCountedObjPtr<Quarn::DBFileUser>> files;
        if (session) files = session->GetFileUserList().AtomicCopy();
        if (files.empty()) {
            error = "no file is open";
            return false;
        }
        other.session = std::make_unique<Quarn::DBSession>();
        other.session->SetSessionName(u"Pat");
        Quarn::DBError opening;
        other.session->OpenFileUser(opening, other.file, files.front()->GetPath(), nullptr, {}, 0);
        if (opening.IsError() || !other.file) {
            error = "the file could not be opened a second time (error " + std::to_string(opening.GetError()) + ")";
            other.file = nullptr;
            other.session.reset();
            return false;
        }
    }
    if (const Quarn::DBError locked = Quarn::DBLockMgr::sLockMgr.LockSchema(*other.file); locked.IsError()) {
        error = "the file's definitions are held by another user already";
        return false;
    }
    return true;
}
