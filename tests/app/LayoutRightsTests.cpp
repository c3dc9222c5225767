// An account that may view layouts but not manage them: no road takes its
// window into layout mode, and a layout change never reaches the file
// without the right, however the window came to hold one.
#include "ClerkAccount.h"
#include "EntryFixture.h"

#include "app/WindowPictures.h"

#include "basekit/UniversalPath.h"
#include "commands/CommandController.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/TableLayoutBuilder.h"
#include "viewkit/IImage.h"
#include "win/WinUser.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Quarn::DataEntryView;
using Quarn::DBPrivileges;

constexpr uint32_t kLayoutModeCommand = 49156;
constexpr uint32_t kBrowseModeCommand = 49155;
// The alert of a refused right, and its message.
constexpr int kErrorAlert = 10000;
const char16_t* const kRefusal = u"Your account's access privileges do not allow this operation.";

// Browsing, finding, changing records and printing, but no managing of layouts.
constexpr uint32_t kRecordsOnly =
    DBPrivileges::kNormalMenusPrivilege | DBPrivileges::kPrintPrivilege | DBPrivileges::kEditPrivilege;

/// Each object of a layout as the file holds it: where it stands and its text.
struct StoredObject {
    Quarn::CoordRect bounds;
    Quarn::unistring text;
    bool operator==(const StoredObject&) const = default;
};

void PrintTo(const StoredObject& object, std::ostream* out) {
    *out << object.bounds.x << "," << object.bounds.y << " " << object.bounds.width << "x" << object.bounds.height
         << " \"" << object.text.ToUTF8() << "\"";
}

class LayoutRights : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        mSolution = PlaceSolution();
    }
    void Start(uint32_t accessBits) {
        AddClerkAccount(mSolution, u"Contact Table", accessBits);
        mStoredBefore = StoredLayout();
        ASSERT_FALSE(mStoredBefore.empty());
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        ASSERT_EQ(Window()->GetUserMode(), DataEntryView::kBrowseMode);
    }

    std::vector<StoredObject> StoredLayout() const { return StoredLayoutOf(mSolution, {}); }
    /// The first layout's objects as the file holds them, opened on its own.
    static std::vector<StoredObject> StoredLayoutOf(const std::string& path, const Quarn::DBAuthenticationInfo& login) {
        std::vector<StoredObject> objects;
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, login, 0);
        if (error.IsError()) return objects;
        auto& file = static_cast<Quarn::OVFileUser&>(*opened);
        Quarn::KTSerialKey<9> key;
        if (file.GetLayoutCatalog().GetLayoutKey(1, key)) {
            Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
            if (!layout.Open().IsError())
                for (const auto& object : layout.GetObjectStore())
                    objects.push_back({object->GetBounds(), object->GetText()});
        }
        (void)session.CloseFileUser(error, opened.get());
        return objects;
    }

    static void Queue(Testing::Input input) { Testing::ScriptedUser::QueueInput(std::move(input)); }

    /// Drags Last Name by (40, 20) and types over the header's title, as a
    /// user who believed the window in layout mode would.
    void MoveLastNameAndRetitle() {
        ShowWindow();
        const Quarn::CoordPoint centre = CentreOf(*Field(u"Last Name"));
        Queue(Testing::Input::Click(int(centre.x), int(centre.y), 100));
        for (Testing::Input& step :
             Testing::Input::Drag(int(centre.x), int(centre.y), int(centre.x) + 40, int(centre.y) + 20, {}, 100))
            Queue(std::move(step));
        Queue(Testing::Input::Type(u"Renamed", 100));
        PlayUser();
    }

    static size_t Shown() { return Testing::ScriptedUser::GetTranscript().size(); }
    /// Whether an alert with the refusal's message was shown since the
    /// transcript held `from` entries.
    static bool RefusalShown(size_t from) {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        for (size_t i = from; i < transcript.size(); ++i)
            if (transcript[i].shown.id == kErrorAlert && transcript[i].shown.text == kRefusal) return true;
        return false;
    }

    std::string mSolution;
    std::vector<StoredObject> mStoredBefore;
};

// Every road into layout mode, played by the account without the right: the
// window stays in browse mode, the user is told where the road reports, and
// after a move and a retitling attempted (and saved, had the window been let
// into layout mode) the file's layout is as it was.
TEST_F(LayoutRights, NoRoadTakesAnAccountWithoutTheRightIntoLayoutModeOrChangesTheStoredLayout) {
    struct Road {
        const char* what;
        std::function<void(OVDocWindow&)> take;
        bool told;
    };
    const Road roads[] = {
        {"the Ctrl+L key",
         [](OVDocWindow&) {
             Queue(Testing::Input::Key('L', 100, {VK_CONTROL}));
             PlayUser();
         },
         true},
        {"View/Layout Mode",
         [](OVDocWindow&) {
             Queue(Testing::Input::Menu({u"View", u"Layout Mode"}, 100));
             PlayUser();
         },
         false},
        {"the command, from any caller",
         [](OVDocWindow& window) { EXPECT_FALSE(ExecuteCommand(&window, kLayoutModeCommand, 0)); }, true},
        {"the window's mode change, as a script step makes it",
         [](OVDocWindow& window) {
             EXPECT_EQ(window.SetUserMode(DataEntryView::kLayoutMode, true, true).GetError(),
                       Quarn::DBError::kAccessDenied);
         },
         false},
    };
    Start(kRecordsOnly);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const size_t from = Shown();
        road.take(*Window());
        EXPECT_EQ(Window()->GetUserMode(), DataEntryView::kBrowseMode);
        EXPECT_FALSE(Window()->IsLayoutOpenForEditing());
        EXPECT_EQ(RefusalShown(from), road.told);
        MoveLastNameAndRetitle();
        // A window let into layout mode would store what was done there as it
        // leaves, the question answered Save.
        if (Window()->GetUserMode() == DataEntryView::kLayoutMode) {
            Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
            EXPECT_TRUE(ExecuteCommand(Window(), kBrowseModeCommand, 0));
            PlayUser();
        }
        // What the drag and the typing did to the record in browse mode is not kept.
        ASSERT_FALSE(Window()->Abort(false).IsError());
    }
    EndProgram();
    EXPECT_EQ(StoredLayout(), mStoredBefore);
}

// Saving asks again: an account whose right to manage layouts, or to change
// this layout, is gone by the time its changes are saved is told so, the
// changes are dropped, the window leaves layout mode all the same and the
// file's layout is as it was. With the right and a layout it may change, the
// same move is stored.
TEST_F(LayoutRights, SavingALayoutChecksTheRightAgain) {
    struct Case {
        const char* what;
        uint32_t bitsWhenSaving;
        Quarn::DBAccessLevel layoutWhenSaving;
        bool stored;
    };
    const Case cases[] = {
        {"the right withdrawn", kRecordsOnly, Quarn::kModifyAccess, false},
        {"the layout now view only", kRecordsOnly | DBPrivileges::kManageLayoutsPrivilege, Quarn::kViewOnlyAccess,
         false},
        {"both kept", kRecordsOnly | DBPrivileges::kManageLayoutsPrivilege, Quarn::kModifyAccess, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mSolution = PlaceSolution();
        Start(kRecordsOnly | DBPrivileges::kManageLayoutsPrivilege);
        ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeCommand, 0));
        PlayUser();
        ASSERT_EQ(Window()->GetUserMode(), DataEntryView::kLayoutMode);
        ShowWindow();
        const Quarn::CoordPoint centre = CentreOf(*Field(u"Last Name"));
        Queue(Testing::Input::Click(int(centre.x), int(centre.y), 100));
        for (Testing::Input& step : Testing::Input::Drag(int(centre.x), int(centre.y), int(centre.x) + 40,
                                                          int(centre.y) + 20, {}, 100))
            Queue(std::move(step));
        PlayUser();
        ASSERT_EQ(Field(u"Last Name")->GetBounds().x, 180);

        // Another hand changes the account's set while the window is in layout mode.
        Quarn::OVFileUser& file = Window()->GetFileUser();
        const Quarn::KTSerialKey<9> set =
            Quarn::DBUserAccount(file.GetUserAccountCatalog(), file.GetUserAccountKey()).GetPrivilegesKey();
        DBPrivileges privileges(file.GetPrivilegesCatalog(), set);
        ASSERT_FALSE(privileges.SetAccessBits(c.bitsWhenSaving).IsError());
        ASSERT_FALSE(privileges.SetLayoutAccess(Quarn::KUnknown, {c.layoutWhenSaving, Quarn::kModifyAccess}).IsError());
        // The layout takes the account's levels as it loads.
        Window()->GetLayout()->SetAccess(file.GetLayoutAccess(Window()->GetLayoutKey()));

        const size_t from = Shown();
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
        ASSERT_TRUE(ExecuteCommand(Window(), kBrowseModeCommand, 0));
        PlayUser();
        EXPECT_EQ(Window()->GetUserMode(), DataEntryView::kBrowseMode);
        EXPECT_EQ(RefusalShown(from), !c.stored);
        EXPECT_EQ(Field(u"Last Name")->GetBounds().x, c.stored ? 180 : 140) << "the window shows the stored layout";
        EndProgram();
        const std::vector<StoredObject> stored = StoredLayout();
        if (c.stored)
            EXPECT_NE(stored, mStoredBefore);
        else
            EXPECT_EQ(stored, mStoredBefore);
    }
}

// Table view's column drags store the layout too: the account without the
// right is told, and the file keeps its columns.
TEST_F(LayoutRights, TableViewColumnsAreNotStoredForAnAccountWithoutTheRight) {
    Start(kRecordsOnly);
    Queue(Testing::Input::Menu({u"View", u"View as Table"}, 100));
    PlayUser();
    ASSERT_TRUE(Window()->GetLayout() && Window()->GetLayout()->IsTableLayout());
    const std::vector<Quarn::LayoutObject*> columns =
        Quarn::TableLayoutBuilder::BuildColumnIndexList(*Window()->GetLayout());
    ASSERT_GE(columns.size(), 2u);
    std::vector<double> widths;
    for (const Quarn::LayoutObject* column : columns) widths.push_back(column->GetBounds().width.Value());
    const Quarn::KTSerialKey<9> first = columns[0]->GetKey(), second = columns[1]->GetKey();
    const size_t from = Shown();
    EXPECT_FALSE(Window()->ResizeTableViewColumns(widths[1] + 40, second));
    EXPECT_FALSE(Window()->ReorderTableViewColumns(first, false));
    EXPECT_TRUE(RefusalShown(from));
    std::vector<double> after;
    for (const Quarn::LayoutObject* column : Quarn::TableLayoutBuilder::BuildColumnIndexList(*Window()->GetLayout()))
        after.push_back(column->GetBounds().width.Value());
    EXPECT_EQ(after, widths) << "the window shows the columns as they were";
    EndProgram();
    EXPECT_EQ(StoredLayout(), mStoredBefore);
}

// samples/runs/layout-rights.txt: the sample's data-entry account logs in to
// the protected copy and presses Ctrl+L. It is told its privileges do not
// allow it, and the picture shows browse mode still: the header and the body
// span the whole window (layout mode leaves white beside the layout's 640
// units) and Last Name shows the first contact's name. The file's layout is as
// the sample was built.
TEST_F(LayoutRights, TheDataEntryAccountsCtrlLIsRefusedAndThePictureShowsBrowseMode) {
    const std::filesystem::path working = std::filesystem::current_path();
    const char* scripts = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::string script =
        std::filesystem::absolute(std::string(scripts ? scripts : "samples/runs") + "/layout-rights.txt").string();
    std::filesystem::create_directories(mFiles.Append("build"));
    std::filesystem::current_path(mFiles.GetPath());
    PlaceSolution();
    PlaceProtectedSolution();
    Testing::ScriptedUser::SetPictureWriter(WriteFrontWindowPicture);
    const int code = RunWithScript(script);
    Testing::ScriptedUser::SetPictureWriter(nullptr);
    std::filesystem::current_path(working);
    ASSERT_EQ(code, 0);

    EXPECT_TRUE(RefusalShown(0));
    const std::string bytes = FileBytes(mFiles.Append("build/layout-rights.png"));
    const IImage::Ptr picture = IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    ASSERT_TRUE(picture);
    const auto blue = [](uint32_t pixel) { return int(pixel & 0xFF) > int((pixel >> 16) & 0xFF) + 40; };
    const auto white = [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; };
    EXPECT_TRUE(blue(picture->GetPixel(1000, 20))) << "the header spans the window";
    EXPECT_FALSE(white(picture->GetPixel(800, 450))) << "the body spans the window";
    int ink = 0;
    for (int x = 141; x < 216; ++x)
        for (int y = 112; y < 128; ++y) {
            const uint32_t pixel = picture->GetPixel(x, y);
            ink += ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
        }
    EXPECT_GT(ink, 40) << "Last Name shows the contact's name";

    const Quarn::DBAuthenticationInfo admin(u"Admin", u"inkwell");
    const std::vector<StoredObject> built = StoredLayoutOf(mProgram.GetPath() + "/protected/Orvel Sample.ovp12", admin);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(StoredLayoutOf(ProgramFolder() + "/runs/Orvel Sample.ovp12", admin), built);
}

} // namespace
