// The headless program's runs: each run script's user works on a copy of the
// solution of its own, made afresh from the one beside the program unless the
// script keeps the copy of the run before.
#include "AppFixture.h"

#include "app/AppUIState.h"
#include "app/StartupFiles.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first record's first name, as the file holds it.
Quarn::unistring FirstName(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return u"<not opened>";
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> contacts;
    Quarn::KTSerialKey<9> field;
    if (!file.GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts) ||
        !file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(contacts))
             ->GetKeyByName(u"First Name", field))
        return u"<no field>";
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    if (file.FindAll(contacts, rows).IsError()) return u"<no records>";
    Quarn::DBCursor cursor(rows.get(), 1);
    Quarn::DBData value;
    file.GetFieldData(Quarn::DBFieldSpec(contacts, field), cursor, value);
    return value.GetAsText();
}

class ScriptedRun : public AppFixture {
protected:
    // One start of the headless program with OV_RUN_SCRIPT naming the script.
    int Run(const std::string& script) {
        const std::string path = mFiles.Append("run.txt");
        std::ofstream(path) << script;
        std::string error;
        if (!BeginScriptedRun(path, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        mExitCode.reset();
        return RunProgram();
    }
    std::string Copy() const { return ProgramFolder() + "/runs/Orvel Sample.ovp12"; }
};

// The user clicks into the first record's first name (the sample's form
// places it at 140,80, 260 by 20), adds a letter at its end and leaves the
// field, which commits the record.
constexpr const char* kAddZ = "click 270 90 after 1000\nkey end\ntype Z\nkey tab\nquit after 100\n";

TEST_F(ScriptedRun, EveryRunStartsFromTheSampleUnlessItKeepsThePreviousRunsCopy) {
    const std::string beside = PlaceSolution();
    const std::string asBuilt = Bytes(beside);
    ASSERT_EQ(FirstName(beside), u"Ada");

    EXPECT_EQ(Run(kAddZ), 0);
    EXPECT_EQ(FirstName(Copy()), u"AdaZ");
    EXPECT_EQ(Run(kAddZ), 0);
    EXPECT_EQ(FirstName(Copy()), u"AdaZ");
    EXPECT_EQ(Run(std::string("# the same user, after a restart\nkeep\n") + kAddZ), 0);
    EXPECT_EQ(FirstName(Copy()), u"AdaZZ");
    EXPECT_EQ(Testing::ScriptedUser::GetPendingInputCount(), 0u);

    EXPECT_EQ(Bytes(beside), asBuilt);
}

TEST_F(ScriptedRun, KeepingACopyNoRunLeftOpensNothing) {
    PlaceSolution();
    EXPECT_EQ(Run("keep\nquit after 100\n"), 0);
    EXPECT_TRUE(IsQuitPending());
    EXPECT_FALSE(IsSolutionOpened());
    // Nothing was shown: no alert of a missing solution, no open dialog.
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
    EXPECT_FALSE(std::filesystem::exists(Copy()));
}

} // namespace
