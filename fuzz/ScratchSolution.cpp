/*
 * Builds a small database file in a temporary folder and gives access to single records in it by
 * path. The constructor makes the table, occurrence and field first, because the layout is built
 * from their keys, then the layout and a script. LayoutPath and ScriptPath turn the kept keys into
 * full paths from the root, and Put, Remove and Get work on such paths.
 */
#include "ScratchSolution.h"

#include "FuzzInput.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ThemeDef.h"

#include <vector>

using namespace Quarn;

namespace Fuzz {

namespace {

// Turns an error value into the end of the process, so each construction step below can rely on
// the one before it.
void Require(const DBError& error, const char* what) {
    if (error.IsError()) Fail(what);
}

} // namespace

ScratchSolution::ScratchSolution() {
    DBError error;
    RefCountedObjPtr<DBFileUser> created;
    Require(session.CreateFileUser(error, created, UniversalPath::FromPlatform(folder.Append("Scratch.ovp12")),
                                   DBAuthenticationInfo()),
            "the scratch file");
    // The session hands back the base type; the cast gives null if the object is of another kind,
    // which the next check catches.
    fileUser = RefCountedObjPtr<OVFileUser>(dynamic_cast<OVFileUser*>(created.get()));
    if (!fileUser) Fail("the scratch file's user");
    Require(fileUser->GetTableCatalog().CreateTable(u"Contacts", table), "a table");
    Require(fileUser->GetTableAliasCatalog().CreateTableAlias(u"Contacts", table, occurrence), "an occurrence");
    Require(fileUser->GetFieldCatalog(table)->CreateField(u"Name", DBField::kDataText, field), "a field");

    OVLayout form(fileUser->GetLayoutCatalog());
    Require(form.Create(u"Form"), "a layout");
    form.SetTableAliasKey(occurrence);
    Require(form.GetPartList().AddPart(LayoutPart::kBodyPart, 200), "a part");
    form.AddFieldObject(DBFieldSpec(occurrence, field), {20, 20, 200, 20});
    Require(form.Commit(), "a layout");
    // The form object ends with the constructor, so only its key is kept; ThemeTarget opens the
    // layout again through it.
    layout = form.GetKey();

    OVScript steps(fileUser->GetScriptCatalog());
    Require(steps.Create(u"Steps"), "a script");
    steps.AddStep(6, u"Form");
    steps.AddStep(89);
    steps.AddStep(1, u"a comment");
    Require(steps.Commit(), "a script");
    script = steps.GetKey();
}

// The caller gives just the part below the layout's own node; the catalog root, KItems and the
// layout key come first, in that order.
KTKey<255> ScratchSolution::LayoutPath(const KTAbstractKey& below) {
    KTKey<255> path = fileUser->GetLayoutCatalog().GetRootKey();
    path.Append(KItems);
    path.Append(layout);
    path.Append(below);
    return path;
}

KTKey<255> ScratchSolution::ScriptPath(const KTAbstractKey& below) {
    KTKey<255> path = fileUser->GetScriptCatalog().GetRootKey();
    path.Append(KItems);
    path.Append(script);
    path.Append(below);
    return path;
}

void ScratchSolution::Put(const KTAbstractKey& path, std::string_view bytes) {
    KTPosition root = fileUser->GetMainFile()->GetRootPosition();
    Require(root.Put(path, bytes.data(), uint32_t(bytes.size())), "a stored record");
}

void ScratchSolution::Remove(const KTAbstractKey& path) {
    // The result of the delete is dropped, so a failed removal does not stop the run.
    KTPosition root = fileUser->GetMainFile()->GetRootPosition();
    (void)root.Delete(path);
}

std::string ScratchSolution::Get(const KTAbstractKey& path) {
    KTPosition root = fileUser->GetMainFile()->GetRootPosition();
    std::vector<uint8_t> bytes;
    root.Get(path, bytes);
    return {bytes.begin(), bytes.end()};
}

} // namespace Fuzz
