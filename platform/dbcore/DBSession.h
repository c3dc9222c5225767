#pragma once

#include "basekit/LockableList.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFileUser.h"

#include <cstdint>

namespace Quarn {

class DBFile;
class KTFile;

/// The open files of a session, in the order they were opened.
using DBFileUserList = LockableList<DBFileUser>;

/// The engine's session: it holds the open files and calls back through its
/// virtual operations whenever the engine needs the program, to make the
/// program's own objects or to ask the user something. The base answers each
/// request the way an engine without user interface would.
class DBSession {
public:
    DBSession() = default;
    DBSession(const DBSession&) = delete;
    DBSession& operator=(const DBSession&) = delete;
    virtual ~DBSession() = default;

    /// The name the session shows to hosts: the user name of the preferences.
    void SetSessionName(const unistring& name) { mSessionName = name; }
    const unistring& GetSessionName() const { return mSessionName; }

    DBFileUserList& GetFileUserList() { return mFileUsers; }
    const DBFileUserList& GetFileUserList() const { return mFileUsers; }

    /// Makes the object that stands for a file being opened. Only a program's
    /// session can: the base refuses with kInvalidRequest and leaves out empty.
    virtual DBError CreateFileUserObject(DBFile& file, KTFile& storage, RefCountedObjPtr<DBFileUser>& out);
    /// Completes a newly opened file once the engine's part is done.
    virtual DBError FinishFileUserObject(DBFileUser& fileUser, bool isNew);
    /// True asks for the login dialog even where automatic login would apply.
    virtual bool OverrideDefaultAuthentication() { return false; }
    /// Lets one file be authorized to use another; the base cannot ask anyone
    /// and returns the error it was given.
    virtual DBError AddAuthorization(const DBError& error, DBFileUser& first, DBFileUser& second);
    /// The four parameter texts of the next message.
    virtual void ErrorParamText(const unistring& p1, const unistring& p2, const unistring& p3,
                                const unistring& p4);
    virtual void HandleError(const DBError& error);
    /// The button number of the confirmation that belongs to a message code;
    /// the base confirms (1) without asking.
    virtual int32_t ConfirmAction(const DBError& code);
    /// Idle time of the program's main loop; modal says modal interface is up.
    virtual void OnIdle(bool modal);

private:
    unistring mSessionName;
    DBFileUserList mFileUsers;
};

} // namespace Quarn
