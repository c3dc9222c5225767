/*
 * Turns a data source of one file into the open file it stands for. A name is first resolved to a
 * key, the key to a list of full paths, and the paths are then tried in order against the
 * referring file's session, either to open a file or just to look for one already open. The
 * session owns the search and the fallback when no path works; the functions here keep no state of
 * their own. Callers receive either a counted reference or a bare pointer, so the lifetime rules
 * differ from function to function.
 */
#include "ovengine/DataSourceFiles.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/DBSession.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"

#include <vector>

namespace Quarn {

bool FindDataSourceByName(OVFileUser& file, const unistring& name, KTSerialKey<9>& key) {
    DBFile* main = file.GetMainFile();
    if (!main || name.empty()) return false;
    return DBFileRefCatalog(*main).GetKeyByName(name, key);
}

namespace {

/// The paths of a data source of files, each a full path: a relative one
/// read from the referring file's folder. False for an ODBC source or a key
/// that names no data source.
bool DataSourcePaths(OVFileUser& referring, const KTAbstractKey& key, std::vector<UniversalPath>& out) {
    out.clear();
    DBFile* main = referring.GetMainFile();
    if (!main) return false;
    DBFileRefCatalog catalog(*main);
    DBFileRef reference(catalog, key);
    if (reference.Open().IsError() || reference.IsODBC()) return false;
    // An entry that can't be parsed, or a relative one with no local folder to start from, is
    // passed over and the rest still count. The result can therefore be true with an empty list.
    for (const unistring& text : reference.GetPaths()) {
        UniversalPath path;
        if (!path.SetUserEntryFormat(text)) continue;
        // Remote paths are kept as they stand. A local "b/c" referred to from /data/a becomes
        // /data/b/c.
        if (path.IsLocal() && !path.GetPlatformFormat().starts_with('/')) {
            const UniversalPath folder = referring.GetPath().GetParent();
            if (folder.IsEmpty() || !folder.IsLocal()) continue;
            path = folder.Append(unistring::FromUTF8(path.GetPlatformFormat()));
        }
        out.push_back(std::move(path));
    }
    return true;
}

} // namespace

DBError OpenDataSourceFile(OVFileUser& referring, const KTAbstractKey& key, RefCountedObjPtr<DBFileUser>& out) {
    out.reset();
    std::vector<UniversalPath> paths;
    if (!DataSourcePaths(referring, key, paths)) return DBError(DBError::kInvalidRequest);
    DBSession& session = referring.GetSession();
    // This stands as the reason when the list of paths is empty and the loop doesn't run.
    DBError last(DBError::kFileNotFound);
    for (const UniversalPath& path : paths) {
        DBError error;
        session.OpenFileUser(error, out, path, &referring, {}, 0);
        // Open already, it is the same file.
        if ((!error.IsError() || error == DBError::kInUse) && out) return DBError();
        // A failed attempt must not leave a file behind for the next one, or for the fallback.
        out.reset();
        last = error;
    }
    const DBError found = session.OpenFileUserFailed(last, key, referring, out);
    // Success needs both no error and a file. An answer without error but without a file is
    // reported as the last failure, so the caller isn't told that an empty `out` is good.
    if (found.IsError() || !out) {
        out.reset();
        return found.IsError() ? found : last;
    }
    return DBError();
}

OVFileUser* FindOpenDataSourceFile(OVFileUser& referring, const unistring& name) {
    KTSerialKey<9> key;
    std::vector<UniversalPath> paths;
    if (!FindDataSourceByName(referring, name, key) || !DataSourcePaths(referring, key, paths)) return nullptr;
    // The reference taken while searching ends on return, so the caller gets a bare pointer and no
    // share in the file.
    for (const UniversalPath& path : paths)
        if (RefCountedObjPtr<DBFileUser> open = referring.GetSession().FindFileUser(path))
            if (auto* file = dynamic_cast<OVFileUser*>(open.get()); file && file->IsOpen()) return file;
    return nullptr;
}

// `holder` carries the caller's reference to the returned file, so keep it for as long as the
// pointer is used. It is empty whenever the result is null, also when the opened file is of
// another kind.
OVFileUser* OpenDataSourceFileByName(OVFileUser& referring, const unistring& name,
                                     RefCountedObjPtr<DBFileUser>& holder) {
    holder.reset();
    KTSerialKey<9> key;
    if (!FindDataSourceByName(referring, name, key)) return nullptr;
    if (OpenDataSourceFile(referring, key, holder).IsError()) return nullptr;
    auto* file = dynamic_cast<OVFileUser*>(holder.get());
    if (!file || !file->IsOpen()) {
        holder.reset();
        return nullptr;
    }
    return file;
}

OVWindowModel* WindowForScriptFile(OVSession* session, OVFileUser& file) {
    if (!session) return nullptr;
    if (OVWindowModel* window = session->GetWindowByFile(file)) return window;
    return session->OpenWindow(file, false, true);
}

} // namespace Quarn
