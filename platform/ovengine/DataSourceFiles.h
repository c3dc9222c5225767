#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

namespace Quarn {

class DBFileUser;
class OVFileUser;
class OVSession;
class OVWindowModel;

/// The data source of the file named so (letter case aside); false, `key`
/// untouched, when the file has none of that name.
bool FindDataSourceByName(OVFileUser& file, const unistring& name, KTSerialKey<9>& key);

/// The file that a data source of `referring` names, open in the same
/// session: the one already open, else the first of the source's paths that
/// opens (a relative path read from the referring file's folder). When none
/// does, the session is asked to find it (OpenFileUserFailed) with the last
/// failure. An ODBC source or a key that names no data source gives
/// kInvalidRequest; `out` is then empty.
DBError OpenDataSourceFile(OVFileUser& referring, const KTAbstractKey& key, RefCountedObjPtr<DBFileUser>& out);

/// The file the data source named so stands for when it is open in the
/// session already; none otherwise (nothing is opened).
OVFileUser* FindOpenDataSourceFile(OVFileUser& referring, const unistring& name);

/// The open file of the session that the data source named so stands for,
/// opened as OpenDataSourceFile does; none when the name names no data source
/// of `referring` or its file does not open.
OVFileUser* OpenDataSourceFileByName(OVFileUser& referring, const unistring& name,
                                     RefCountedObjPtr<DBFileUser>& holder);

/// The window a script of the file runs in when a script or trigger of
/// another file calls it: the session's first window of that file, else a new
/// one on it; none when no window could be made.
OVWindowModel* WindowForScriptFile(OVSession* session, OVFileUser& file);

} // namespace Quarn
