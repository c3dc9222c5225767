#include "AppFixture.h"
#include "FirstStart.h"

#include "app/CloseAndQuit.h"
#include "app/InspectFromRunScript.h"
#include "app/OtherFileUser.h"
#include "app/ScriptClipboard.h"
#include "app/SingleInstance.h"
#include "app/StartupFiles.h"
#include "app/WindowPictures.h"
#include "basekit/Directory.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/host/AccessibleTree.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/ProWebViewerView.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XEvt.h"
#include "platkit/XScrap.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/ModalState.h"
#include "viewkit/TextRendering.h"
#include "viewkit/TextShaping.h"
#include "win/AfxWin.h"
#include "win/RegistryStore.h"
#include "win/WinAccessible.h"
#include "win/WinHost.h"
#include "win/WinRegistry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr const char16_t* kPreferenceKey = u"Software\\Orvel\\Orvel Pro\\14.0\\Preferences";

std::vector<const char*> Argv(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return argv;
}

} // namespace

namespace {

std::string BuiltFolder() {
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    return bin ? bin : ".";
}

#ifndef OV_TEST_SAMPLE_FILE
#error "a test binary with the application fixture depends on the tests' sample (tests/CMakeLists.txt)"
#endif
// The tests' own build of the sample: the one beside the program holds
// whatever a run of the program wrote into it.
constexpr const char* kTestSample = OV_TEST_SAMPLE_FILE;
constexpr const char* kTestProtectedSample = OV_TEST_PROTECTED_SAMPLE_FILE;

void CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) ADD_FAILURE() << from << " cannot be read";
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

} // namespace

void AppFixture::SetUp() {
    Testing::ResetAll();
    Win::ResetWindowSystem();
    // A run whose user never ends it stops after ten minutes on the clock.
    Win::SetWaitLimit(600000);
    ResetStartupFilesState();
    std::filesystem::create_symlink(BuiltFolder() + "/English", mProgram.GetPath() + "/English");
    // The main dictionaries beside the program, as the build links them.
    std::filesystem::create_directories(mProgram.GetPath() + "/Plug-ins");
    std::filesystem::create_directory_symlink(BuiltFolder() + "/Plug-ins/Dictionaries",
                                              mProgram.GetPath() + "/Plug-ins/Dictionaries");
    MarkFirstStartDone(mConfig.GetPath());
    Win::RegistryStore::Get().SetFolder(mConfig.GetPath());
    Win::SetTerminateHook([this](int code) { mExitCode = code; });
    ResetAppUIState();
    // The clipboard is the process's: each run starts with it empty.
    XScrap::ClearScrap();
    sDialogModalCount = sSheetModalCount = sAlertModalCount = sModalBusyCount = 0;
    // The program's own text: the installed fonts, as its main chooses them.
    igSetTextBackend(igTextBackend::kFonts);
}

void AppFixture::TearDown() {
    EndProgram();
    Win::ResetWindowSystem();
    Win::SetTerminateHook(nullptr);
    igSetTextBackend(igTextBackend::kFontModel);
    // How text is drawn is the process's: a run that chose otherwise leaves it standard.
    igSetTextRendering(true, igTextQuality::kStandard);
}

void MarkFirstStartDone(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/registry.txt";
    if (std::filesystem::exists(path)) return;
    std::ofstream(path)
        << "orvel-registry 1\n"
           "key HKEY_CURRENT_USER \"Software\" \"Orvel\" \"Orvel Pro\" \"14.0\" \"Settings\"\n"
           "value \"User Name\" sz \"\"\n";
}

std::string AppFixture::ProgramPath() const {
    return mProgram.GetPath() + "/orvel";
}

std::string AppFixture::PlaceSolution() const {
    const std::string path = mProgram.GetPath() + "/Orvel Sample.ovp12";
    CopyFile(kTestSample, path);
    return path;
}

std::string AppFixture::PlaceProtectedSolution() const {
    std::filesystem::create_directories(mProgram.GetPath() + "/protected");
    const std::string path = mProgram.GetPath() + "/protected/Orvel Sample.ovp12";
    CopyFile(kTestProtectedSample, path);
    return path;
}

std::string AppFixture::CopyOfSample(const std::string& name) const {
    const std::string path = mFiles.GetPath() + "/" + name;
    CopyFile(kTestSample, path);
    return path;
}

int AppFixture::RunProgram(const std::vector<std::string>& arguments) {
    const std::string program = ProgramPath();
    const std::vector<const char*> argv = Argv(program, arguments);
    {
        COVProApp app;
        AfxWinMain(static_cast<int>(argv.size() - 1), const_cast<char**>(argv.data()));
    }
    return mExitCode.value_or(-1);
}

void AppFixture::StartProgram(const std::vector<std::string>& arguments) {
    const std::string program = ProgramPath();
    const std::vector<const char*> argv = Argv(program, arguments);
    mApp = std::make_unique<COVProApp>();
    Win::SetCommandLineFromArgs(static_cast<int>(argv.size() - 1), argv.data());
    Win::SetModuleFileName(Quarn::unistring::FromUTF8(program));
    Quarn::Directory::SetApplicationDirectory(Quarn::UniversalPath::FromPlatform(program).GetParent());
    mApp->SetCurrentHandles();
    ASSERT_TRUE(mApp->InitApplication());
    ASSERT_TRUE(mApp->InitInstance());
}

void AppFixture::EndProgram() {
    if (!mApp) return;
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    mApp->ExitInstance();
    mApp.reset();
    Win::EndProgramMessages();
}

std::optional<uint32_t> AppFixture::StoredLanguage() const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPreferenceKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, u"Language", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return value;
}

void AppFixture::StoreLanguage(uint32_t language) const {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPreferenceKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Language", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&language), sizeof language);
    RegCloseKey(key);
}

namespace {
// The value of a Contacts field in the record at `offset` of all records, read
// on a session of its own; `failure` names what could not be reached.
Quarn::DBData ReadContact(const std::string& path, const char16_t* field, uint64_t offset,
                          Quarn::unistring& failure, const char16_t* table = u"Contacts") {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) {
        failure = u"<not opened>";
        return {};
    }
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> contacts;
    Quarn::KTSerialKey<9> fieldKey;
    if (!file.GetTableAliasCatalog().GetKeyByName(table, contacts) ||
        !file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(contacts))
             ->GetKeyByName(field, fieldKey)) {
        failure = u"<no field>";
        return {};
    }
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    if (file.FindAll(contacts, rows).IsError() || rows->GetRowCount() < offset) {
        failure = u"<no record>";
        return {};
    }
    Quarn::DBCursor cursor(rows.get(), offset);
    Quarn::DBData value;
    file.GetFieldData(Quarn::DBFieldSpec(contacts, fieldKey), cursor, value);
    return value;
}
} // namespace

std::vector<Quarn::unistring> AppFixture::LayoutTexts(const std::string& path, const char16_t* layoutName) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    std::vector<Quarn::unistring> texts;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(layoutName, key)) {
        Quarn::OVLayout layout(file->GetLayoutCatalog(), key);
        if (!layout.Open().IsError())
            for (const auto& object : layout.GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kTextObject) texts.push_back(object->GetText());
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return texts;
}

Quarn::unistring AppFixture::ContactText(const std::string& path, const char16_t* field, uint64_t offset) {
    Quarn::unistring failure;
    const Quarn::DBData value = ReadContact(path, field, offset, failure);
    return failure.empty() ? value.GetAsText() : failure;
}

Quarn::unistring AppFixture::TableText(const std::string& path, const char16_t* table, const char16_t* field,
                                       uint64_t offset) {
    Quarn::unistring failure;
    const Quarn::DBData value = ReadContact(path, field, offset, failure, table);
    return failure.empty() ? value.GetAsText() : failure;
}

Quarn::DBData AppFixture::ContactData(const std::string& path, const char16_t* field, uint64_t offset) {
    Quarn::unistring failure;
    return ReadContact(path, field, offset, failure);
}

namespace {
bool ContactsOrders(Quarn::OVFileUser& file, Quarn::KTSerialKey<9>& contacts, Quarn::KTSerialKey<9>& orders) {
    return file.GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts) &&
           file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(contacts))->GetKeyByName(u"Orders", orders);
}
} // namespace

bool AppFixture::MakeOrdersCountingScript(Quarn::OVFileUser& file, const Quarn::unistring& name) {
    Quarn::KTSerialKey<9> contacts;
    Quarn::KTSerialKey<9> orders;
    if (!ContactsOrders(file, contacts, orders)) return false;
    Quarn::OVScript script(file.GetScriptCatalog());
    if (script.Create(name).IsError()) return false;
    Quarn::ScriptStepOptions options;
    options.field = {contacts, orders};
    script.AddStep(Quarn::ScriptStep(Quarn::ScriptStepID::kSetField), u"Orders + 1", options);
    return !script.Commit().IsError();
}

double AppFixture::CurrentOrders(Quarn::OVWindowModel& window) {
    Quarn::KTSerialKey<9> contacts;
    Quarn::KTSerialKey<9> orders;
    Quarn::DBData value;
    const Quarn::DBRecordCursor* cursor = window.GetCursor();
    if (!cursor || !ContactsOrders(window.GetFileUser(), contacts, orders)) return -1;
    (void)window.GetFileUser().GetFieldData(Quarn::DBFieldSpec(contacts, orders), *cursor, value);
    return value.GetAsNumber();
}

int AppFixture::RunWithScript(const std::string& script) {
    std::string error;
    if (!BeginScriptedRun(script, error)) {
        ADD_FAILURE() << error;
        return -1;
    }
    mExitCode.reset();
    return RunProgram();
}

std::string AppFixture::FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SampleRunFixture::SetUp() {
    AppFixture::SetUp();
    mWorking = std::filesystem::current_path();
    std::filesystem::create_directories(mFiles.Append("build"));
    std::filesystem::current_path(mFiles.GetPath());
    PlaceSolution();
    Testing::ScriptedUser::SetPictureWriter(WriteFrontWindowPicture);
    Testing::ScriptedUser::SetAccessibleTreeWriter(WriteFrontWindowAccessibleTree);
    // As the program does at its start: the windows' trees are what tools read and act on.
    InstallAccessibleSource();
    // As the program does: web viewers show their pages through the browser control.
    static ProWebViewerChildFactory webViewers;
    IExternalChildFactory::Register(&webViewers);
    Testing::ScriptedUser::SetAddressReceiver(ReceiveHandedOverAddress);
    Testing::ScriptedUser::SetOtherUserActor(ActAsOtherFileUser);
    Testing::ScriptedUser::SetClipboardFiller(FillClipboardAsAnotherProgram);
    Testing::ScriptedUser::SetInspector(InspectFromRunScript);
}

void SampleRunFixture::TearDown() {
    std::filesystem::current_path(mWorking);
    Testing::ScriptedUser::SetPictureWriter(nullptr);
    Testing::ScriptedUser::SetAccessibleTreeWriter(nullptr);
    Win::SetAccessibleSource(nullptr);
    Testing::ScriptedUser::SetAddressReceiver(nullptr);
    // The other user of the run lets go and closes its opening with the run.
    std::string ignored;
    ActAsOtherFileUser(Testing::OtherUserStep{Testing::OtherUserStep::kLetGo, {}, {}}, ignored);
    Testing::ScriptedUser::SetOtherUserActor(nullptr);
    Testing::ScriptedUser::SetClipboardFiller(nullptr);
    Testing::ScriptedUser::SetInspector(nullptr);
    AppFixture::TearDown();
}

int SampleRunFixture::Play(const std::string& name) {
    const char* scripts = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::string path = std::string(scripts ? scripts : "samples/runs") + "/" + name;
    if (FileBytes(path).empty()) {
        ADD_FAILURE() << "no run script " << path;
        return -1;
    }
    return RunWithScript(path);
}

IImage::Ptr SampleRunFixture::Picture(const std::string& name) const {
    const std::string bytes = FileBytes(mFiles.Append("build/" + name));
    return IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
}
