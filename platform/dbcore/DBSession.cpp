#include "dbcore/DBSession.h"

namespace Quarn {

DBError DBSession::CreateFileUserObject(DBFile&, KTFile&, RefCountedObjPtr<DBFileUser>& out) {
    out.reset();
    return DBError::kInvalidRequest;
}

DBError DBSession::FinishFileUserObject(DBFileUser&, bool) {
    return DBError();
}

DBError DBSession::AddAuthorization(const DBError& error, DBFileUser&, DBFileUser&) {
    return error;
}

void DBSession::ErrorParamText(const unistring&, const unistring&, const unistring&, const unistring&) {}

void DBSession::HandleError(const DBError&) {}

int32_t DBSession::ConfirmAction(const DBError&) {
    return 1;
}

void DBSession::OnIdle(bool) {}

} // namespace Quarn
