#pragma once

#include "app/COVProApp.h"
#include "basekit/unistring.h"
#include "dbcore/DBData.h"
#include "testing/Testing.h"
#include "viewkit/IImage.h"

#include <gtest/gtest.h>

namespace Quarn {
class OVFileUser;
class OVWindowModel;
} // namespace Quarn

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Runs the real application object in this process: a fresh registry in a
/// temporary folder, the built language folders, and a terminate hook that keeps
/// the test process alive and records the exit code instead.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs the platform entry on a fresh application object with these arguments
    /// and returns the process's exit code (the one its end reported).
    int RunProgram(const std::vector<std::string>& arguments = {});
    /// Makes the application object and runs its two start-up stages, without the
    /// message loop; the object stays for the test.
    void StartProgram(const std::vector<std::string>& arguments = {});
    void EndProgram();

    /// The stored "Language" value of the product's preference key, if any.
    std::optional<uint32_t> StoredLanguage() const;
    void StoreLanguage(uint32_t language) const;

    /// The program lies in a folder of its own with the built language folders;
    /// the bound solution is there only after PlaceSolution.
    std::string ProgramPath() const;
    std::string ProgramFolder() const { return mProgram.GetPath(); }
    /// Puts a copy of the tests' sample solution beside the program, under the
    /// bound solution's name; its path.
    std::string PlaceSolution() const;
    /// Puts the sample built without automatic login where runs whose script
    /// begins with "protected" take their copy from; its path.
    std::string PlaceProtectedSolution() const;
    /// A copy of the tests' sample solution elsewhere, under the given name.
    std::string CopyOfSample(const std::string& name) const;
    /// Starts the program as the headless run does with OV_RUN_SCRIPT naming
    /// `script` (its own copy of the solution, the script's user); its exit code.
    int RunWithScript(const std::string& script);
    /// A file's whole contents; empty when it cannot be read.
    static std::string FileBytes(const std::string& path);
    /// The text of a Contacts field in the record at `offset` of all records,
    /// as the file at `path` holds it (opened on its own, outside the program).
    static Quarn::unistring ContactText(const std::string& path, const char16_t* field, uint64_t offset = 1);
    /// The same for a field of another table occurrence.
    static Quarn::unistring TableText(const std::string& path, const char16_t* table, const char16_t* field,
                                      uint64_t offset);
    /// The texts of a layout's text objects, in order, as the file at `path`
    /// keeps them (opened on its own, as a restart opens it).
    static std::vector<Quarn::unistring> LayoutTexts(const std::string& path, const char16_t* layout);
    /// The value itself (a container's bytes too); empty when it cannot be read.
    static Quarn::DBData ContactData(const std::string& path, const char16_t* field, uint64_t offset = 1);

    /// Gives the file a script that adds one to Orders of the record its
    /// window shows each time it runs, so that a test sees a trigger's script
    /// really ran; false when it could not be made.
    static bool MakeOrdersCountingScript(Quarn::OVFileUser& file, const Quarn::unistring& name);
    /// Orders of the window's current record as the window reads it.
    static double CurrentOrders(Quarn::OVWindowModel& window);

    Testing::TemporaryFolder mConfig;
    Testing::TemporaryFolder mProgram;
    Testing::TemporaryFolder mFiles;
    std::unique_ptr<COVProApp> mApp;
    std::optional<int> mExitCode;
};

/// Plays the sample's run scripts as ./run.sh does, from a working folder of
/// its own whose build/ receives the pictures the scripts write.
class SampleRunFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Plays samples/runs/<name> (or $OV_TEST_RUN_SCRIPTS/<name>) in a fresh
    /// start of the program; its exit code, -1 when there is no such script.
    int Play(const std::string& name);
    /// A picture the script wrote under build/; null when it cannot be read.
    IImage::Ptr Picture(const std::string& name) const;
    /// The run's copy of the sample, which the script's edits went into.
    std::string Copy() const { return ProgramFolder() + "/runs/Orvel Sample.ovp12"; }

private:
    std::filesystem::path mWorking;
};
