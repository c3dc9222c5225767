/*
 * Converts a foreign file into a new database file in two passes over the source. The first pass
 * only opens it with a translator to learn whether it can be read, whether it has columns and
 * whether the first row names them. Then the new path is settled, the file is created and its
 * window opened, and an import manager reads the source again to make the table and bring in the
 * records. If the window or the import fails, Discard closes the file and deletes it from disk.
 */
#include "app/ForeignFiles.h"

#include "app/COVProApp.h"
#include "app/CloseAndQuit.h"
#include "app/OVAppSession.h"
#include "basekit/File.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/KTEngine.h"
#include "dbcore/KTKeyConstants.h"
#include "exchange/import/OVImportManagerUI.h"
#include "files/FileDialogs.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVTranslationData.h"
#include "ovengine/OVWindowModel.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using Quarn::DBError;

constexpr int32_t kNoTranslator = Quarn::OVImportManager::kFormatNotSupported;
constexpr int32_t kRefusedType = 817;
constexpr int kNewFilePrompt = 456;
// What the import gives when no table came of the source.
constexpr int32_t kNoTableMade = 106;

// A file made here that did not become what was asked is no file the user
// wants: its window and the file close, and the file and its journal go.
void Discard(OVAppSession& session, Quarn::OVWindowModel* window, Quarn::OVFileUser& file) {
    // Copied now, since the path is still needed for deleting after the file user is closed.
    const Quarn::UniversalPath path = file.GetPath();
    // This reference keeps the file user alive even if closing its window drops the others.
    Quarn::RefCountedObjPtr<Quarn::OVFileUser> kept(&file);
    if (window) (void)session.CloseWindow(*window, true);
    DBError closing;
    session.CloseFileUser(closing, kept.get());
    session.OnWindowListChange();
    const std::string location = path.GetPlatformFormat();
    // A side file that does not exist just makes remove fail, and that result is ignored.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((location + suffix).c_str());
}

} // namespace

bool MakeNewDatabasePath(Quarn::UniversalPath& path, const Quarn::UniversalPath* destination) {
    Quarn::unistring extension = Quarn::KTEngine::GetDefaultExtension();
    // The dot is added only when missing: for a base name Sales, an extension given as db or as
    // .db would both end up as Sales.db.
    if (extension.empty() || extension.front() != u'.') extension = u"." + extension;
    const Quarn::unistring name = path.GetBaseName() + extension;
    path = destination ? destination->Append(name) : path.GetParent().Append(name);
    // A name that is taken is numbered, never written over.
    if (Quarn::File::Exists(path)) (void)Quarn::MakeDupFileName(path, {});
    return true;
}

DBError OpenForeignFileAsDatabase(Quarn::UniversalPath path, Quarn::QuadChar type,
                                  const Quarn::UniversalPath* destination, bool closeAfter) {
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    if (!session) return DBError(DBError::kInvalidRequest);
    // Only an unspecified type is guessed from the file; a type the caller named is kept.
    if (type == Quarn::OVTranslationData::FTAllAvailable || type == Quarn::OVTranslationData::FTNone)
        type = Quarn::OVTranslationManager::GuessFileType(path, type, true);
    if (type == Quarn::OVTranslationData::FTXML) return DBError(kRefusedType);
    if (type == Quarn::OVTranslationData::FTODBC) return DBError(kNoTranslator);

    // The source is read before anything is made; its first row tells
    // whether it names the columns.
    bool firstRowHoldsNames = false;
    {
        // The block ends the first translator's life before the importer opens the same source
        // again.
        OVImportTranslatorUIService service(*session, false);
        std::unique_ptr<Quarn::OVImportTranslator> translator = service.Create(type);
        if (!translator) return DBError(kNoTranslator);
        const DBError opened = translator->OpenTranslator(path);
        firstRowHoldsNames = translator->AsksFirstRow();
        const int32_t columns = translator->GetColumnCount();
        // Closed before the checks below, so a failed opening and a source without columns leave
        // it closed too.
        translator->CloseTranslator();
        if (opened.IsError()) return opened;
        // A source without a column gives no table to make.
        if (columns <= 0) return DBError(kNoTableMade);
    }

    Quarn::UniversalPath newPath = path;
    MakeNewDatabasePath(newPath, destination);
    if (!destination) {
        // The dialog is given the folder and hands the picked path back in the same variable.
        Quarn::UniversalPath chosen = newPath.GetParent();
        if (!AskSaveFilePath(chosen, newPath.GetName(), kNewFilePrompt, path.GetName()))
            return DBError(DBError::kUserCancel);
        newPath = chosen;
    }

    Quarn::RefCountedObjPtr<Quarn::DBFileUser> made;
    DBError error;
    session->CreateFileUser(error, made, newPath, Quarn::DBAuthenticationInfo::EmptyInfo());
    if (error.IsError()) return error;
    auto* file = dynamic_cast<Quarn::OVFileUser*>(made.get());
    if (!file) {
        DBError closing;
        session->CloseFileUser(closing, made.get());
        return DBError(DBError::kInvalidRequest);
    }
    Quarn::OVWindowModel* window = app->OpenFileWindow(*file, false);
    if (!window) {
        Discard(*session, nullptr, *file);
        return DBError(DBError::kInvalidRequest);
    }
    DBError result;
    // Running out of memory on the way is one more failure that leaves no file.
    try {
        OVImportManagerUI importer(*window);
        importer.SetUnattended(firstRowHoldsNames);
        Quarn::KTSerialKey<9> table(Quarn::KUnknown);
        result = importer.OpenSourceForNewTable(path, firstRowHoldsNames);
        // Each step runs only if the one before it succeeded. The first error is kept, the
        // translator is still closed, and the file is discarded below.
        if (!result.IsError()) result = importer.CreateNewTargetTable(table);
        if (!result.IsError()) result = importer.ImportEveryColumnInto(table);
        if (importer.GetTranslator()) importer.GetTranslator()->CloseTranslator();
    } catch (const std::bad_alloc&) {
        result = DBError(DBError::kOutOfMemory);
    } catch (const std::length_error&) {
        result = DBError(DBError::kOutOfMemory);
    }
    if (result.IsError()) {
        Discard(*session, window, *file);
        return result;
    }
    Testing::ScriptedUser::EchoLine("made " + newPath.GetPlatformFormat());
    if (closeAfter) CloseDocumentWindow(*window);
    return DBError();
}
