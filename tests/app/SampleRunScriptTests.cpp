// The run scripts bundled with the sample, played as ./run.sh plays them: what
// they show in their pictures and leave in the file is what docs/sample-runs.md and
// the scripts promise a user.
#include "AppFixture.h"
#include "main/CommandOutput.h"
#include "WorkbookReader.h"
#include "basekit/StreamTypes.h"

#include "app/StartupFiles.h"
#include "app/WindowPictures.h"
#include "commands/status/DocWindowStatus.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "find/RecentFindsManager.h"
#include "layout/render/SVGDocumentCache.h"
#include "ovengine/CommandManager.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/TabLayoutObject.h"
#include "ovengine/TableLayoutBuilder.h"
#include "ovengine/ThemeDef.h"
#include "print/ProDocPreviewController.h"
#include "viewkit/IImage.h"
#include "viewkit/PictureCodecs.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/XWinMetafileRecorder.h"
#include "win/RegistryStore.h"
#include "win/WinShellExecute.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <sstream>
#include <string>

namespace StreamTypes = Quarn::StreamTypes;

namespace {

/// Text and caret are drawn in near black; the theme's boxes, shadows and
/// backgrounds are all lighter.
bool IsInk(uint32_t pixel) {
    const uint32_t alpha = pixel >> 24;
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return alpha > 0x80 && red < 0x80 && green < 0x80 && blue < 0x80;
}

/// The inked pixels of each column of a band of the picture.
std::vector<int> InkByColumn(const IImage& image, int left, int right, int top, int bottom) {
    std::vector<int> counts;
    for (int x = left; x < right; ++x) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            count += IsInk(image.GetPixel(x, y)) ? 1 : 0;
        counts.push_back(count);
    }
    return counts;
}

/// The front window's state at the moment of each picture a run writes.
struct PictureMoment {
    int64_t record{0};
    int32_t mode{-1};
    Quarn::unistring layout;
    float zoom{0};
    uint64_t found{0};
    /// The current record's values, as Copy copies a record.
    Quarn::unistring recordText;
    /// The names of the fields selected in the layout, in the layout's order.
    std::vector<Quarn::unistring> selectedFields;
    /// How many objects the layout holds.
    size_t layoutObjects{0};
    /// The bounds of the objects selected in the layout, in the layout's order.
    std::vector<Quarn::CoordRect> selectedBounds;
    /// Each found record's Last Name and Full Name, in the window's order.
    std::vector<Quarn::unistring> lastNames;
    std::vector<Quarn::unistring> fullNames;
    /// What the status area says of the found set's order.
    Quarn::unistring sortStatus;
    /// The text of the layout's first text object, and the layout's undo steps.
    Quarn::unistring firstText;
    size_t layoutUndoSteps{0};
    /// How far the window is scrolled down, and how often it ran a script trigger.
    double scrollY{0};
    /// The window's last click in the layout, and the bounds of its Last Name fields.
    Quarn::CoordPoint lastClick;
    std::vector<Quarn::CoordRect> lastNameBounds;
    /// In preview, the texts the page's recorded picture draws, in its order.
    std::vector<std::u16string> pageText;
    /// Form, list or table (0, 1, 2).
    int32_t viewStyle{0};
};

std::vector<Quarn::unistring> FieldInOrder(OVDocWindow& window, const char16_t* name) {
    std::vector<Quarn::unistring> names;
    Quarn::DBRowSet* rows = window.GetRowSet();
    Quarn::OVFileUser& file = window.GetFileUser();
    Quarn::KTSerialKey<9> field;
    if (!rows || !file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(rows->GetTableAliasKey()))
                      ->GetKeyByName(name, field))
        return names;
    for (uint64_t offset = 1; offset <= rows->GetRowCount(); ++offset) {
        Quarn::DBCursor cursor(rows, offset);
        Quarn::DBData value;
        file.GetFieldData(Quarn::DBFieldSpec(rows->GetTableAliasKey(), field), cursor, value);
        names.push_back(value.GetAsText());
    }
    return names;
}
std::vector<PictureMoment> sMoments;

bool WritePictureNotingTheWindow(void* window, const std::string& path, std::string& error) {
    PictureMoment moment;
    if (auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel())) {
        moment.record = front->GetCursor() ? int64_t(front->GetCursor()->GetRowOffset()) : 0;
        moment.mode = front->GetUserMode();
        moment.viewStyle = front->GetViewStyle();
        moment.layout = front->GetFileUser().GetLayoutCatalog().GetMemberName(front->GetLayoutKey());
        moment.zoom = front->GetOperations().GetZoom();
        moment.found = front->GetRowSet() ? front->GetRowSet()->GetRowCount() : 0;
        (void)front->GetRecordAsText(moment.recordText);
        if (const Quarn::OVLayout* layout = front->GetLayout()) moment.layoutObjects = layout->GetObjectStore().GetCount();
        if (const Quarn::OVLayout* layout = front->GetLayout())
            for (const auto& object : layout->GetObjectStore())
                if (object->IsSelected() && object->GetType() == Quarn::LayoutObject::kFieldObject)
                    moment.selectedFields.push_back(object->GetFieldSpec().GetName(front->GetFileUser()));
        if (const Quarn::OVLayout* layout = front->GetLayout())
            for (const auto& object : layout->GetObjectStore()) {
                if (object->IsSelected()) moment.selectedBounds.push_back(object->GetBounds());
                if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                    object->GetFieldSpec().GetName(front->GetFileUser()) == u"Last Name")
                    moment.lastNameBounds.push_back(object->GetBounds());
            }
        moment.lastClick = front->GetOperations().GetLastClickPoint();
        moment.lastNames = FieldInOrder(*front, u"Last Name");
        moment.fullNames = FieldInOrder(*front, u"Full Name");
        if (DocWindowStatusModel* status = front->GetStatusModel())
            moment.sortStatus = status->GetSortStatusText();
        if (const Quarn::OVLayout* layout = front->GetLayout())
            for (const auto& object : layout->GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kTextObject) {
                    moment.firstText = object->GetText();
                    break;
                }
        moment.layoutUndoSteps = front->GetLayoutUndoManager().GetUndoCount();
        moment.scrollY = double(front->GetOperations().DocWindowGetScrollY());
        auto* preview = dynamic_cast<ProDocPreviewControllerWin*>(front->GetActivePreviewController());
        RecordingGraphics page;
        if (preview && preview->RenderCurrentPage() && XWinMetafileRecorder::Replay(preview->GetPictureBytes(), page))
            for (const RecordingGraphics::Call& call : page.GetCalls())
                if (call.op == RecordingGraphics::Op::Text || call.op == RecordingGraphics::Op::StyledText)
                    moment.pageText.push_back(call.text);
    }
    sMoments.push_back(moment);
    return WriteFrontWindowPicture(window, path, error);
}

/// The run's copy opened again, as a restart reads it, with one of its
/// layouts as the file keeps it; the file is closed when this goes.
class ReopenedLayout {
public:
    ReopenedLayout(const std::string& path, const char16_t* name) {
        mSession.OpenFileUser(mError, mOpened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
        mFile = mError.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(mOpened.get());
        Quarn::KTSerialKey<9> key;
        if (!mFile || !mFile->GetLayoutCatalog().GetKeyByName(name, key)) return;
        mLayout = std::make_unique<Quarn::OVLayout>(mFile->GetLayoutCatalog(), key);
        if (mLayout->Open().IsError()) mLayout.reset();
    }
    ~ReopenedLayout() {
        mLayout.reset();
        if (mOpened) mSession.CloseFileUser(mError, mOpened.get());
    }
    ReopenedLayout(const ReopenedLayout&) = delete;
    ReopenedLayout& operator=(const ReopenedLayout&) = delete;

    bool IsOpen() const { return mLayout != nullptr; }
    Quarn::OVFileUser* GetFile() const { return mFile; }
    Quarn::OVLayout& GetLayout() const { return *mLayout; }

private:
    Quarn::OVSession mSession;
    Quarn::DBError mError;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> mOpened;
    Quarn::OVFileUser* mFile{nullptr};
    std::unique_ptr<Quarn::OVLayout> mLayout;
};

/// The inked pixels of a band of the picture.
int InkIn(const IImage& image, int left, int right, int top, int bottom) {
    int total = 0;
    for (int count : InkByColumn(image, left, right, top, bottom))
        total += count;
    return total;
}

class SampleRunScripts : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The scripts write their pictures under build/ of the working folder.
        mWorking = std::filesystem::current_path();
        std::filesystem::create_directories(mFiles.Append("build"));
        std::filesystem::current_path(mFiles.GetPath());
        PlaceSolution();
        Testing::ScriptedUser::SetPictureWriter(WriteFrontWindowPicture);
    }
    void TearDown() override {
        std::filesystem::current_path(mWorking);
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
    /// Plays samples/runs/<name> in a fresh start of the program.
    int Play(const std::string& name) {
        const char* scripts = std::getenv("OV_TEST_RUN_SCRIPTS");
        const std::string path = std::string(scripts ? scripts : "samples/runs") + "/" + name;
        if (FileBytes(path).empty()) {
            ADD_FAILURE() << "no run script " << path;
            return -1;
        }
        return RunWithScript(path);
    }
    IImage::Ptr Picture(const std::string& name) const {
        const std::string bytes = FileBytes(mFiles.Append("build/" + name));
        return IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    }
    std::string Copy() const { return ProgramFolder() + "/runs/Orvel Sample.ovp12"; }

    std::filesystem::path mWorking;
};

// The sample's form: Last Name's box at 140,110 (260 by 20), its text of 12
// characters 6 units each from the box's left inset; "Quillfeather" ends
// before x = 216, "Quillfeather-Smith" ends near x = 250.
constexpr int kLastNameTop = 111, kLastNameBottom = 129;
// Category, anchored left and right, stretches with the window to this x.
constexpr int kCategoryRight = 1166;

// ./run.sh's picture: the form as designed. Each part in its theme's colour
// (the header's gradient starts at #3D6A9E), the grey backdrop below the
// layout, and ink where the title, the contact's name and the labels are.
// Glyph shapes are the text engine's: only the presence of ink is checked.
// The header's logo as its layout's theme keeps it, and how many open files
// the process's SVG cache counted for it, noted when the picture was written.
Quarn::DBData sLogo;
int32_t sLogoUsers = -1;

bool WritePictureNotingTheLogo(void* window, const std::string& path, std::string& error) {
    const bool written = WriteFrontWindowPicture(window, path, error);
    auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    Quarn::ThemeDef theme;
    if (!front || !front->GetLayout() || Quarn::ThemeDef::ReadLayoutTheme(*front->GetLayout(), theme).IsError())
        return written;
    const Quarn::ThemeDef::Picture* logo = theme.GetPicture(1);
    if (!logo) return written;
    sLogo.SetAsContainer(logo->type, logo->bytes);
    sLogoUsers = GetSVGDocumentCache().GetUseCount(sLogo);
    return written;
}

TEST_F(SampleRunScripts, TheRunsPictureShowsTheFormWithItsPartsTitleNameAndLabels) {
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheLogo);
    ASSERT_EQ(Play("open-and-close.txt"), 0);
    // The logo was parsed into the process's cache for the open file and let
    // go when the file closed.
    EXPECT_EQ(sLogoUsers, 1);
    EXPECT_EQ(GetSVGDocumentCache().GetUseCount(sLogo), 0);
    const IImage::Ptr form = Picture("window.png");
    ASSERT_TRUE(form);
    ASSERT_GT(form->GetHeight(), 450) << "the window shows the whole form and some room below it";
    const auto near = [](uint32_t pixel, uint32_t rgb, int tolerance) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
        return true;
    };
    struct Point {
        const char* what;
        int x, y;
        uint32_t rgb;
        int tolerance;
    };
    const Point kPoints[] = {
        {"header", 4, 2, 0x3D6A9E, 14},
        {"body", 4, 70, 0xF4F7FB, 6},
        {"footer", 4, 595, 0xDCE5F0, 6},
        {"backdrop below the layout", 4, 615, 0xE5E5E5, 3},
    };
    for (const Point& p : kPoints)
        EXPECT_TRUE(near(form->GetPixel(p.x, p.y), p.rgb, p.tolerance))
            << p.what << ": " << std::hex << (form->GetPixel(p.x, p.y) & 0xFFFFFF);

    // Black glyphs: far darker than any of the theme's colours, the header's included.
    const auto inked = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t pixel = form->GetPixel(x, y);
                if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 120) return true;
            }
        return false;
    };
    EXPECT_FALSE(inked(2, 2, 16, 58)) << "the header's left edge is bare";
    EXPECT_TRUE(inked(20, 16, 320, 44)) << "the title";
    EXPECT_TRUE(inked(20, 80, 130, 100)) << "First Name's label";
    EXPECT_TRUE(inked(20, 320, 130, 340)) << "Customer Since's label";
    EXPECT_TRUE(inked(20, 570, 220, 590)) << "the footer's text";
    // The contact's name in the header keeps its distance to the window's right edge.
    EXPECT_TRUE(inked(form->GetWidth() - 300, 20, form->GetWidth() - 20, 40)) << "the contact's name";

    // The header's logo (samples/contacts/logo.svg, 44 square at 650,8, right
    // of every list's column titles): its white card, the figure on it and an
    // orange line, none of them colours of the header's gradient.
    const Point kLogo[] = {
        {"the logo's card", 685, 17, 0xFFFFFF, 8},
        {"the logo's figure", 665, 26, 0x2B4F7A, 12},
        {"the logo's orange line", 683, 23, 0xF2A541, 12},
    };
    for (const Point& p : kLogo)
        EXPECT_TRUE(near(form->GetPixel(p.x, p.y), p.rgb, p.tolerance))
            << p.what << ": " << std::hex << (form->GetPixel(p.x, p.y) & 0xFFFFFF);
    EXPECT_TRUE(near(form->GetPixel(645, 26), 0x3D6A9E, 40)) << "the header beside the logo";

    // Category's arrow and Customer Since's calendar, drawn from SVG in the
    // 18-wide column at their boxes' right (Category stretches with the
    // window's 1406-wide content to x = 1166); the values end before them.
    const int categoryRight = kCategoryRight;
    EXPECT_GT(InkIn(*form, categoryRight - 19, categoryRight - 1, 262, 278), 0) << "the arrow";
    EXPECT_GT(InkIn(*form, 221, 239, 322, 338), 0) << "the calendar";
    EXPECT_GT(InkIn(*form, 142, 220, 262, 278), 0) << "Category's value";
    EXPECT_EQ(InkIn(*form, 220, categoryRight - 19, 262, 278), 0) << "nothing between the value and the arrow";
    EXPECT_GT(InkIn(*form, 142, 215, 322, 338), 0) << "Customer Since's value";
    EXPECT_EQ(InkIn(*form, 215, 221, 322, 338), 0) << "the date ends before the calendar";

    // The rounded rectangle (at 440,430, 160 by 50, kept at the window's right
    // edge as Category's right edge is: x 1206 to 1366, "New Prospect" on it) filled pale green inside
    // its 2-point blue border with corners of radius 12, and under it the
    // 4-point red line rising across 1206,530 to 1366,490.
    const Point kShapes[] = {
        {"the rounded rectangle's fill", 1286, 436, 0xE2F0D9, 6},
        {"its left border", 1207, 455, 0x2B4F7A, 20},
        {"its top border", 1286, 431, 0x2B4F7A, 20},
        {"the body beyond its rounded corner", 1207, 431, 0xF4F7FB, 6},
        {"the line a quarter along, rising", 1246, 520, 0xC8553D, 30},
        {"the line three quarters along", 1326, 500, 0xC8553D, 30},
        {"the body where a falling line would be", 1246, 500, 0xF4F7FB, 6},
        {"the body below the rectangle", 1286, 485, 0xF4F7FB, 6},
    };
    for (const Point& p : kShapes)
        EXPECT_TRUE(near(form->GetPixel(p.x, p.y), p.rgb, p.tolerance))
            << p.what << ": " << std::hex << (form->GetPixel(p.x, p.y) & 0xFFFFFF);
    // Photo (160 square at 440,110, kept at the window's right like Category:
    // 1206,110) shows Ada's 24-pixel portrait as it is, no larger, in the
    // middle of its box: its blue ground and the lighter disc on it, and the
    // field's white around it.
    const Point kPortrait[] = {
        {"the portrait's ground, top left", 1276, 180, 0x466EA0, 4},
        {"the portrait's ground, bottom right", 1296, 200, 0x466EA0, 4},
        {"the portrait's disc", 1286, 188, 0x96BEF0, 4},
        {"the field left of the portrait", 1268, 190, 0xFFFFFF, 4},
        {"the field right of the portrait", 1304, 190, 0xFFFFFF, 4},
        {"the field above the portrait", 1286, 172, 0xFFFFFF, 4},
    };
    for (const Point& p : kPortrait)
        EXPECT_TRUE(near(form->GetPixel(p.x, p.y), p.rgb, p.tolerance))
            << p.what << ": " << std::hex << (form->GetPixel(p.x, p.y) & 0xFFFFFF);
}

// The "New Prospect" button group (the rounded rectangle at x 1206 to 1366,
// y 430 to 480, and its text) reached by Tab from Other Phones: a ring just
// inside its box, black, white, then a 2-point black line 3 in, over its
// blue border; Return performs its script, and the ring goes with the focus.
TEST_F(SampleRunScripts, TabReachesTheButtonGroupWhoseRingShowsAndReturnPerformsIt) {
    ASSERT_EQ(Play("button-group.txt"), 0);
    const auto near = [](uint32_t pixel, uint32_t rgb, int tolerance) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
        return true;
    };
    struct Point {
        const char* what;
        int x, y;
        uint32_t focused, after;
    };
    const Point kPoints[] = {
        {"the ring's outer line on the left border", 1206, 455, 0x000000, 0x2B4F7A},
        {"its white line", 1207, 455, 0xFFFFFF, 0x2B4F7A},
        {"its inner line", 1209, 455, 0x000000, 0xE2F0D9},
        {"its inner line at the top", 1286, 433, 0x000000, 0xE2F0D9},
        {"the fill inside the ring", 1286, 437, 0xE2F0D9, 0xE2F0D9},
    };
    const IImage::Ptr focused = Picture("button-group.png");
    const IImage::Ptr performed = Picture("button-group-performed.png");
    ASSERT_TRUE(focused);
    ASSERT_TRUE(performed);
    for (const Point& p : kPoints) {
        EXPECT_TRUE(near(focused->GetPixel(p.x, p.y), p.focused, 24))
            << "focused: " << p.what << ": " << std::hex << (focused->GetPixel(p.x, p.y) & 0xFFFFFF);
        EXPECT_TRUE(near(performed->GetPixel(p.x, p.y), p.after, 24))
            << "performed: " << p.what << ": " << std::hex << (performed->GetPixel(p.x, p.y) & 0xFFFFFF);
    }
    EXPECT_GT(InkIn(*focused, 1250, 1322, 446, 464), 0) << "the group's text";
    EXPECT_GT(InkIn(*performed, 141, 300, 82, 98), 0) << "the new record's first name is shown";
    // Opened again after the run: the one new prospect is there.
    EXPECT_EQ(ContactText(Copy(), u"First Name", 51), u"New");
    EXPECT_EQ(ContactText(Copy(), u"Last Name", 51), u"Prospect");
    EXPECT_EQ(ContactText(Copy(), u"Category", 51), u"Prospect");
    EXPECT_EQ(ContactText(Copy(), u"First Name", 52), u"<no record>");
}

TEST_F(SampleRunScripts, TypedTextIsShownWithItsCaretAndKeptThroughCloseAndRestart) {
    ASSERT_EQ(Play("edit-and-close.txt"), 0);
    // Closed without leaving the field: the record still got what was typed.
    EXPECT_EQ(ContactText(Copy(), u"Last Name"), u"Quillfeather-Smith");
    const IImage::Ptr edited = Picture("edit-and-close.png");
    ASSERT_TRUE(edited);
    const std::vector<int> ink = InkByColumn(*edited, 140, 400, kLastNameTop, kLastNameBottom);
    // The typed text follows the old one, and the caret, the tallest mark of
    // the band, stands right after it.
    int lastInk = -1, caret = -1, tallest = 0;
    for (size_t i = 0; i < ink.size(); ++i) {
        if (ink[i] > 0) lastInk = int(i) + 140;
        if (ink[i] > tallest) tallest = ink[i], caret = int(i) + 140;
    }
    EXPECT_GT(lastInk, 240);
    EXPECT_LT(lastInk, 256);
    EXPECT_GE(caret, lastInk - 1);
    EXPECT_GE(tallest, 12);

    ASSERT_EQ(Play("reopen-kept.txt"), 0);
    EXPECT_EQ(ContactText(Copy(), u"Last Name"), u"Quillfeather-Smith");
    const IImage::Ptr reopened = Picture("reopen-kept.png");
    ASSERT_TRUE(reopened);
    const std::vector<int> shown = InkByColumn(*reopened, 216, 400, kLastNameTop, kLastNameBottom);
    int after = 0;
    for (int count : shown)
        after += count;
    EXPECT_GT(after, 0) << "the kept text is drawn past the old text's end";
}

TEST_F(SampleRunScripts, TheMenusStepThroughRecordsModesAndLayouts) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("modes.txt"), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].shown.id, 1499); // the go-to dialog, answered with 7
    ASSERT_EQ(sMoments.size(), 6u);
    const Quarn::unistring form = u"Contacts";
    EXPECT_EQ(sMoments[0].record, 3);
    EXPECT_EQ(ContactText(Copy(), u"First Name", 3), u"Corin");
    EXPECT_EQ(ContactText(Copy(), u"Last Name", 3), u"Halvane");
    EXPECT_FLOAT_EQ(sMoments[0].zoom, 1.0f);
    EXPECT_FLOAT_EQ(sMoments[1].zoom, 1.5f);
    EXPECT_EQ(sMoments[1].record, 3);
    EXPECT_EQ(sMoments[2].record, 7);
    EXPECT_FLOAT_EQ(sMoments[2].zoom, 1.0f);
    EXPECT_EQ(sMoments[3].mode, 1);
    EXPECT_EQ(sMoments[4].mode, 0);
    EXPECT_EQ(sMoments[4].record, 7);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(sMoments[i].layout, form) << i;
    EXPECT_EQ(sMoments[5].layout, u"Contact List");

    // The form's fields (boxes from x = 140, 20 high, every 30 from y = 80)
    // hold the record's values in browse mode; in find mode nothing typed,
    // and each its find badge at the box's left.
    const IImage::Ptr next = Picture("modes-1-next.png");
    const IImage::Ptr zoomed = Picture("modes-1-zoom.png");
    const IImage::Ptr find = Picture("modes-3-find.png");
    const IImage::Ptr browse = Picture("modes-4-browse.png");
    const IImage::Ptr list = Picture("modes-5-list.png");
    ASSERT_TRUE(next && zoomed && find && browse && list);
    EXPECT_GT(InkIn(*next, 158, 300, 82, 98), 0);
    // At 150 % the first field's text lies half as far again from the origin;
    // where it stood unzoomed, the zoomed box's left inset is still blank.
    EXPECT_GT(InkIn(*zoomed, 237, 450, 123, 147), 0);
    EXPECT_GT(InkIn(*browse, 158, 300, 82, 98), 0);
    // Customer Since (the ninth) ends in its calendar at 221-239, Category
    // (the seventh) in its arrow at the right of its stretched box.
    for (int field = 0; field < 9; ++field) {
        const int top = 82 + 30 * field;
        EXPECT_GT(InkIn(*find, 141, 156, top, top + 16), 0) << field;
        EXPECT_EQ(InkIn(*find, 158, field == 8 ? 220 : 400, top, top + 16), 0) << field;
    }
    const int categoryRight = kCategoryRight;
    EXPECT_GT(InkIn(*find, categoryRight - 19, categoryRight - 1, 262, 278), 0) << "Category's arrow";
    EXPECT_GT(InkIn(*find, 221, 239, 322, 338), 0) << "Customer Since's calendar";
    // The list shows one record a row: Last Name's column is inked in the
    // first rows (the body part is 30 high below a header of 50).
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(InkIn(*list, 22, 138, 57 + 30 * row, 73 + 30 * row), 0) << row;
}

// The status area shown over the form: the record number typed, quick find,
// another layout from the layout bar's pop-up. Its 55 pixels head the picture
// (the toolbar's 30, the layout bar's 25), and the form lies below them.
TEST_F(SampleRunScripts, TheStatusAreaNavigatesAndFindsOverTheForm) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("navigate.txt"), 0);
    ASSERT_EQ(sMoments.size(), 4u);
    EXPECT_EQ(sMoments[0].record, 1);
    EXPECT_EQ(sMoments[0].found, 50u);
    EXPECT_EQ(sMoments[1].record, 3);
    EXPECT_NE(sMoments[1].recordText.find(u"Corin"), std::u16string::npos);
    EXPECT_NE(sMoments[1].recordText.find(u"Halvane"), std::u16string::npos);
    EXPECT_EQ(sMoments[2].found, 4u);
    EXPECT_EQ(sMoments[2].layout, u"Contacts");
    EXPECT_EQ(sMoments[3].layout, u"Contact List");
    EXPECT_EQ(sMoments[3].found, 4u) << "the found set stays with the other layout";

    constexpr int kBar = 30;
    constexpr int kArea = 55;
    const IImage::Ptr start = Picture("navigate-1-start.png");
    const IImage::Ptr record = Picture("navigate-2-record.png");
    const IImage::Ptr found = Picture("navigate-3-found.png");
    const IImage::Ptr list = Picture("navigate-4-list.png");
    ASSERT_TRUE(start && record && found && list);
    // The number, the label and the count are inked in the bar; the quick
    // find field at its right end is empty until the search is typed.
    EXPECT_GT(InkIn(*start, 60, 420, 2, kBar - 2), 0);
    EXPECT_EQ(InkIn(*start, 1240, 1395, 4, kBar - 4), 0);
    EXPECT_GT(InkIn(*found, 1240, 1395, 4, kBar - 4), 0);
    // The layout bar's label and pop-up name the layout; the view-style
    // buttons follow them.
    EXPECT_GT(InkIn(*start, 5, 190, kBar + 3, kArea - 4), 0);
    EXPECT_GT(InkIn(*start, 254, 368, kBar + 3, kArea - 4), 0);
    // The form's first field (its box from y = 80 unshifted) holds its text below the area.
    EXPECT_GT(InkIn(*record, 158, 300, 82 + kArea, 98 + kArea), 0);
    // The bar's face is grey where the form's blue header begins below it.
    const auto blueness = [](uint32_t pixel) { return int(pixel & 0xFF) - int((pixel >> 16) & 0xFF); };
    EXPECT_LT(std::abs(blueness(record->GetPixel(700, 2))), 8);
    EXPECT_LT(std::abs(blueness(record->GetPixel(700, kArea - 2))), 8);
    EXPECT_GT(blueness(record->GetPixel(700, kArea + 2)), 40);
}

// Find mode's layout bar: the Omit half makes the request omit its records,
// and the Operators pop-up puts an operator where the caret is in City.
TEST_F(SampleRunScripts, TheLayoutBarOmitsARequestsRecordsAndInsertsAFindOperator) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("find-omit.txt"), 0);
    ASSERT_EQ(sMoments.size(), 4u);
    EXPECT_EQ(sMoments[0].mode, Quarn::DataEntryView::kFindMode);
    EXPECT_EQ(sMoments[1].mode, Quarn::DataEntryView::kBrowseMode);
    EXPECT_EQ(sMoments[1].found, 41u) << "all but the nine of Marrowby";
    EXPECT_EQ(sMoments[1].recordText.find(u"Marrowby"), std::u16string::npos);
    EXPECT_EQ(sMoments[2].mode, Quarn::DataEntryView::kFindMode);
    EXPECT_EQ(sMoments[3].found, 9u);
    EXPECT_NE(sMoments[3].recordText.find(u"Marrowby"), std::u16string::npos);

    const IImage::Ptr request = Picture("find-omit-1-request.png");
    const IImage::Ptr typed = Picture("find-omit-3-operator.png");
    ASSERT_TRUE(request && typed);
    // The pressed half of the pair (Include 533-596, Omit 597-641 across the
    // layout bar) has the darker face.
    const auto brightness = [](const IImage& image, int x, int y) {
        const uint32_t pixel = image.GetPixel(x, y);
        return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
    };
    EXPECT_LT(brightness(*request, 637, 48), brightness(*request, 537, 48));
    EXPECT_GT(brightness(*typed, 637, 48), brightness(*typed, 537, 48));
    // City's box (y 285-305): the operator in front pushes the typed city past
    // where it ended without one.
    EXPECT_GT(InkIn(*request, 141, 200, 287, 303), 0);
    EXPECT_EQ(InkIn(*request, 206, 230, 287, 303), 0);
    EXPECT_GT(InkIn(*typed, 206, 230, 287, 303), 0);
}

TEST_F(SampleRunScripts, ADateThatDoesNotExistIsExplainedKeptAndPutRight) {
    EXPECT_EQ(ContactText(PlaceSolution(), u"Customer Since"), u"2015-03-12");
    ASSERT_EQ(Play("refused-date.txt"), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].shown.id, 2509);
    EXPECT_NE(transcript[0].shown.text.find(u"2024-02-30"), std::u16string::npos);
    EXPECT_NE(transcript[0].shown.text.find(u"Customer Since"), std::u16string::npos);
    EXPECT_EQ(ContactText(Copy(), u"Customer Since"), u"2024-02-29");
    // While the alert's answer kept the text, the field showed it: ink where
    // "2024-02-30" is drawn, as in the picture after it was put right.
    const IImage::Ptr refused = Picture("refused-date.png");
    const IImage::Ptr fixed = Picture("refused-date-fixed.png");
    ASSERT_TRUE(refused && fixed);
    int refusedInk = 0, fixedInk = 0;
    for (int count : InkByColumn(*refused, 140, 240, 321, 339))
        refusedInk += count;
    for (int count : InkByColumn(*fixed, 140, 240, 321, 339))
        fixedInk += count;
    EXPECT_GT(refusedInk, 0);
    EXPECT_GT(fixedInk, 0);
}

// Value lists on the form. Category (box at 140,260) drops its list of
// Categories under it, rows of 15 pixels from y = 282: the four values, then
// the other-value and edit-values rows, the record's Customer chosen; Down
// twice and Return write Partner. Customer Since (box at 140,320) drops down a
// calendar on the record's day; Right and Return write the next day. In a new
// record, "Qu" typed into City (box at 140,230) is completed to Quillford, the
// rest selected, and Return takes it. The file keeps all three.
TEST_F(SampleRunScripts, ValueListsDropDownAndCompleteAndTheCalendarWritesTheChosenDay) {
    ASSERT_EQ(Play("valuelists.txt"), 0);
    EXPECT_EQ(ContactText(Copy(), u"Category"), u"Partner");
    EXPECT_EQ(ContactText(Copy(), u"Customer Since"), u"2015-03-13");
    EXPECT_EQ(ContactText(Copy(), u"City", 51), u"Quillford");
    const IImage::Ptr list = Picture("valuelist.png");
    const IImage::Ptr open = Picture("calendar.png");
    const IImage::Ptr written = Picture("calendar-written.png");
    const IImage::Ptr completed = Picture("completed.png");
    ASSERT_TRUE(list && open && written && completed);

    // Six rows of text under the field, and the body bare below the list.
    constexpr int kListTop = 282, kRowHeight = 15;
    for (int row = 0; row < 6; ++row)
        EXPECT_GT(InkIn(*list, 144, 260, kListTop + row * kRowHeight + 1, kListTop + (row + 1) * kRowHeight - 1), 0)
            << "row " << row;
    EXPECT_EQ(InkIn(*list, 144, 400, kListTop + 6 * kRowHeight + 3, 388), 0) << "nothing below the list";
    const auto white = [](const IImage& image, int x, int y) { return (image.GetPixel(x, y) & 0xFFFFFF) == 0xFFFFFF; };
    EXPECT_FALSE(white(*list, 600, kListTop + kRowHeight / 2)) << "Customer, the record's value, is selected";
    for (int row = 1; row < 6; ++row)
        EXPECT_TRUE(white(*list, 600, kListTop + row * kRowHeight + kRowHeight / 2)) << "row " << row;

    // The selected day's cell is filled blue: 12 March 2015, a Thursday in the
    // month's second week, lies 126 to 156 pixels right of the calendar's
    // left edge (one left of the field's) and 74 to 94 below the field.
    const auto selectedBlue = [](const IImage& image, int left, int right, int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t pixel = image.GetPixel(x, y);
                const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF), blue = int(pixel & 0xFF);
                if (blue > 180 && red < 90 && green > 80 && green < 140) ++count;
            }
        return count;
    };
    EXPECT_GT(selectedBlue(*open, 139 + 128, 139 + 154, 340 + 76, 340 + 92), 200);
    EXPECT_EQ(selectedBlue(*open, 139, 139 + 120, 340, 340 + 190), 0) << "no other day is selected";
    EXPECT_GT(InkIn(*open, 200, 300, 346, 372), 0) << "the month's title";
    EXPECT_EQ(selectedBlue(*written, 139, 361, 340, 536), 0) << "the calendar closed";

    // "Qu" (two characters of about 6 pixels from x = 142) typed, "illford"
    // written after it on the selection's colour, and the field bare beyond.
    const auto selectionShaded = [&](int left, int right) {
        int count = 0;
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = completed->GetPixel(x, 239);
            if (int(pixel & 0xFF) - int((pixel >> 16) & 0xFF) > 25) ++count;
        }
        return count;
    };
    EXPECT_EQ(selectionShaded(142, 154), 0) << "what was typed is not selected";
    EXPECT_GT(selectionShaded(160, 188), 10) << "the completion is selected";
    EXPECT_GT(InkIn(*completed, 160, 195, 231, 247), 0) << "the completion's text";
    EXPECT_EQ(InkIn(*completed, 200, 400, 231, 247), 0) << "nothing after Quillford";
    // The new record has no calls: the Calls portal's scroll bar (x 428 to
    // 440, its arrows 12 high at either end) shows no thumb and no page
    // area left over from the first contact's six, only the background its
    // theme style gives it between the arrows.
    for (int y = 404; y < 470; y += 8)
        EXPECT_EQ(completed->GetPixel(434, y) & 0xFFFFFF, 0xE9EEF5u) << "bar at y " << y;
}

// Full Name, a calculation of the form (box at 140,350), is computed when
// shown: it follows First Name as soon as Tab stores it.
TEST_F(SampleRunScripts, TheCalculatedFullNameFollowsAnEditOfFirstNameAfterTab) {
    ASSERT_EQ(Play("full-name.txt"), 0);
    EXPECT_EQ(ContactText(Copy(), u"First Name"), u"Ada-Jo");
    EXPECT_EQ(ContactText(Copy(), u"Full Name"), u"Ada-Jo Quillfeather");
    const IImage::Ptr before = Picture("full-name.png");
    const IImage::Ptr after = Picture("full-name-edited.png");
    ASSERT_TRUE(before && after);
    const auto lastInk = [](const IImage& image) {
        const std::vector<int> ink = InkByColumn(image, 140, 400, 351, 369);
        int last = -1;
        for (size_t i = 0; i < ink.size(); ++i)
            if (ink[i] > 0) last = int(i) + 140;
        return last;
    };
    // "Ada Quillfeather" is 16 characters, "Ada-Jo Quillfeather" 19.
    EXPECT_GT(lastInk(*before), 200);
    EXPECT_GT(lastInk(*after), lastInk(*before) + 12);
}

// A new record from the Records menu, its City pasted from the first
// record's through the clipboard; then deleted, its question answered.
TEST_F(SampleRunScripts, ANewRecordTakesTypedAndPastedValuesAndGoesAgainWhenDeleted) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("records.txt"), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_EQ(sMoments[0].found, 51u);
    EXPECT_EQ(sMoments[0].record, 51);
    // First Name, Last Name, Company, Email, Phone, City, ...: the layout's order.
    const Quarn::unistring& values = sMoments[0].recordText;
    EXPECT_EQ(values.substr(0, std::min<size_t>(values.size(), 17)), u"Zed\t\t\t\t\tMarrowby\t");
    const IImage::Ptr picture = Picture("records-new.png");
    ASSERT_TRUE(picture);
    EXPECT_GT(InkIn(*picture, 141, 300, 82, 98), 0);   // "Zed"
    EXPECT_EQ(InkIn(*picture, 141, 300, 112, 128), 0); // Last Name is empty
    EXPECT_GT(InkIn(*picture, 141, 300, 232, 248), 0); // "Marrowby"

    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(transcript[0].answer.button, 1);
    // Opened again after the run: the file holds its 50 records.
    EXPECT_EQ(ContactText(Copy(), u"First Name", 51), u"<no record>");
    EXPECT_NE(ContactText(Copy(), u"First Name", 50), u"<no record>");
    EXPECT_EQ(ContactText(Copy(), u"City", 1), u"Marrowby");
}

// The form's Calls portal: the first contact's calls in tinted rows with a
// scroll bar; the wheel scrolls the portal and not the window; a call's note
// typed into and a call made from the add row are in the file after the run;
// a pan moves the rows with the finger; the Contact List button shows the list.
TEST_F(SampleRunScripts, ThePortalScrollsTypesIntoACallMakesOneAndItsButtonShowsTheList) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("portal.txt"), 0);
    // Eight pictures and the one of a wrapping note after the fourth.
    ASSERT_EQ(sMoments.size(), 9u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(sMoments[i].layout, u"Contacts") << i;
        EXPECT_EQ(sMoments[i].record, 1) << i;
        EXPECT_EQ(sMoments[i].scrollY, 0)
            << "the wheel and the pan over the portal leave the window where it is";
    }
    EXPECT_EQ(sMoments[8].layout, u"Contact List");

    const auto near = [](uint32_t pixel, uint32_t rgb, int tolerance) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
        return true;
    };
    // Rows of 23 from y = 390; the Called On column from x = 140, Note from
    // 230 to 420, the row's own background from there to the scroll bar at 428.
    constexpr int kRow = 23, kTop = 390;
    const auto rowY = [&](int row) { return kTop + row * kRow + kRow / 2; };
    const auto noteInk = [&](const IImage& picture, int row) {
        return InkIn(picture, 232, 418, kTop + row * kRow + 2, kTop + (row + 1) * kRow - 2);
    };
    const IImage::Ptr first = Picture("portal-1.png");
    ASSERT_TRUE(first);
    EXPECT_TRUE(near(first->GetPixel(426, rowY(1)), 0xEDF2FA, 4)) << "the second row is tinted";
    EXPECT_FALSE(near(first->GetPixel(426, rowY(0)), 0xEDF2FA, 4)) << "the first is not";
    // The scroll bar at x 428 to 440 in the theme's scroll-bar style: arrow
    // buttons 12 high at either end, between them the thumb over 4 of the 7
    // rows (the calls and the add row) at the top, then the bar's own
    // background.
    EXPECT_TRUE(near(first->GetPixel(434, kTop + 20), 0x8AA4C8, 4)) << "the scroll bar's thumb at the top";
    EXPECT_TRUE(near(first->GetPixel(434, kTop + 60), 0xE9EEF5, 4)) << "the page area below it";
    for (int row = 0; row < 4; ++row) EXPECT_GT(noteInk(*first, row), 0) << row;

    // One notch down: the rows move up by one, the knob goes down.
    const IImage::Ptr scrolled = Picture("portal-2.png");
    ASSERT_TRUE(scrolled);
    EXPECT_TRUE(near(scrolled->GetPixel(434, kTop + 16), 0xE9EEF5, 4)) << "a page area above the thumb now";
    EXPECT_TRUE(near(scrolled->GetPixel(434, kTop + 30), 0x8AA4C8, 4)) << "the thumb a third of the way down";
    EXPECT_NE(noteInk(*scrolled, 0), noteInk(*first, 0));
    EXPECT_EQ(noteInk(*scrolled, 0), noteInk(*first, 1)) << "the second call is at the top now";
    // Typed into the top row's note: the text grows there, and stays after Tab.
    const IImage::Ptr typed = Picture("portal-3.png");
    const IImage::Ptr kept = Picture("portal-4.png");
    ASSERT_TRUE(typed && kept);
    EXPECT_GT(InkIn(*typed, 330, 418, kTop + 2, kTop + kRow - 2), InkIn(*scrolled, 330, 418, kTop + 2, kTop + kRow - 2));
    EXPECT_GT(InkIn(*kept, 330, 418, kTop + 2, kTop + kRow - 2), 0);
    // The row's field is edited as any field: the caret stands after the text
    // typed, an upright line as tall as the text that is gone once Tab left.
    const std::vector<int> typedColumns = InkByColumn(*typed, 330, 420, kTop + 1, kTop + kRow - 1);
    const std::vector<int> keptColumns = InkByColumn(*kept, 330, 420, kTop + 1, kTop + kRow - 1);
    int caret = -1;
    for (size_t i = 0; i < typedColumns.size(); ++i)
        if (typedColumns[i] >= 12 && keptColumns[i] < 4) caret = int(i) + 330;
    EXPECT_GT(caret, 335) << "a caret after \"oak \", typed where the click was made";
    EXPECT_LT(caret, 352) << "a caret before \"frames\"";
    // The new call shows in the last row, under the last call.
    const IImage::Ptr made = Picture("portal-5.png");
    ASSERT_TRUE(made);
    EXPECT_GT(noteInk(*made, 3), 0);
    EXPECT_EQ(InkIn(*made, 142, 228, kTop + 3 * kRow + 2, kTop + 4 * kRow - 2), 0) << "no date typed";
    // A click on the bar's up arrow: the rows move down by one.
    const IImage::Ptr stepped = Picture("portal-6.png");
    ASSERT_TRUE(stepped);
    EXPECT_EQ(noteInk(*stepped, 1), noteInk(*made, 0)) << "the top call is second now";
    EXPECT_EQ(noteInk(*stepped, 3), noteInk(*made, 2));
    // A finger moved down by two rows: the rows follow it.
    const IImage::Ptr panned = Picture("portal-7.png");
    ASSERT_TRUE(panned);
    EXPECT_EQ(noteInk(*panned, 2), noteInk(*stepped, 0)) << "the top call is third now";
    EXPECT_EQ(noteInk(*panned, 3), noteInk(*stepped, 1));
    EXPECT_NE(noteInk(*panned, 0), noteInk(*stepped, 0));

    // Opened again after the run: the notes of the second and third calls
    // changed, the first not, and the new call belongs to the first contact.
    const std::string file = Copy();
    EXPECT_EQ(TableText(file, u"Calls", u"Note", 1), u"Asked for the spring catalogue");
    EXPECT_EQ(TableText(file, u"Calls", u"Note", 2), u"Order of lamp oak frames");
    EXPECT_EQ(TableText(file, u"Calls", u"Note", 10), u"Called back");
    EXPECT_EQ(TableText(file, u"Calls", u"Email", 10), ContactText(file, u"Email", 1));
    EXPECT_EQ(TableText(file, u"Calls", u"Note", 11), u"<no record>");
}

// A protected copy of the sample: a wrong password is refused with its
// message and the login asked again; the right one opens the file. What was
// typed as a password shows nowhere in what the program printed.
TEST_F(SampleRunScripts, TheProtectedCopyOpensAfterAWrongPasswordAndThenTheRightOne) {
    PlaceProtectedSolution();
    ASSERT_EQ(Play("login.txt"), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 3u);
    EXPECT_EQ(transcript[0].shown.id, 1523);
    EXPECT_EQ(transcript[0].shown.text, u"Log in to \"Orvel Sample\" with:");
    EXPECT_EQ(transcript[1].shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(transcript[1].shown.text, u"The account name or password you entered is not correct.");
    EXPECT_EQ(transcript[2].shown.id, 1523);
    for (const Testing::TranscriptEntry& entry : transcript) {
        const std::string line = Testing::ScriptedUser::FormatLine(entry);
        EXPECT_EQ(line.find("inkpot"), std::string::npos) << line;
        EXPECT_EQ(line.find("inkwell"), std::string::npos) << line;
    }
    EXPECT_EQ(Testing::ScriptedUser::FormatLine(transcript[2]),
              "dialog 1523 \"Open \\\"Orvel Sample\\\"\" \"Log in to \\\"Orvel Sample\\\" with:\" -> item "
              "102=\"Admin\" button 1");
    // The window opened: its picture was taken.
    EXPECT_TRUE(Picture("login.png"));
    // The run's copy is protected indeed: without its password it does not open.
    EXPECT_EQ(ContactText(Copy(), u"Last Name"), u"<not opened>");
}

} // namespace

TEST_F(SampleRunScripts, AFindTypedInFindModeFindsOneCitysContactsAndIsKeptAsARecentFind) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    Testing::ScriptedUser::SetEcho(true);
    testing::internal::CaptureStdout();
    const int code = Play("find.txt");
    const std::string printed = testing::internal::GetCapturedStdout();
    Testing::ScriptedUser::SetEcho(false);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(sMoments.size(), 3u);
    const uint64_t all = sMoments[1].found;
    const uint64_t found = sMoments[0].found;
    EXPECT_GT(found, 0u);
    EXPECT_LT(found, all);
    EXPECT_NE(sMoments[0].recordText.find(u"Marrowby"), Quarn::unistring::npos);
    EXPECT_EQ(sMoments[2].found, found);
    const Quarn::unistring first = sMoments[0].recordText;
    EXPECT_EQ(sMoments[2].recordText, first);
    ASSERT_TRUE(Picture("find-found.png"));
    // The printout tells the count after each find: typed, and from the menu.
    const std::string count = "found " + std::to_string(found) + " records\n";
    const size_t told = printed.find(count);
    ASSERT_NE(told, std::string::npos) << printed;
    EXPECT_NE(printed.find(count, told + 1), std::string::npos) << printed;

    // The file holds the find typed in find mode among its recent finds, named
    // by its criterion.
    {
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
        ASSERT_FALSE(error.IsError());
        RecentFindsManager recent;
        recent.Load(*opened);
        const auto& finds = recent.GetObjects();
        EXPECT_TRUE(std::any_of(finds.begin(), finds.end(), [](const auto& find) {
            return find->GetName() == u"Marrowby" && !find->IsNamed();
        }));
        session.CloseFileUser(error, opened.get());
    }

    sMoments.clear();
    ASSERT_EQ(Play("find-kept.txt"), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_EQ(sMoments[0].found, found);
    EXPECT_EQ(sMoments[0].recordText, first);
}

// Edit > Find/Replace answered with a city and its new name, then Replace
// All, its question and its summary: every contact of the city has the new
// name in the run's copy, and no other contact changed.
TEST_F(SampleRunScripts, ReplaceAllFromTheFindReplaceDialogRenamesACityInEveryContact) {
    constexpr uint64_t kContacts = 50;
    const std::string sample = PlaceSolution();
    std::vector<Quarn::unistring> cities;
    for (uint64_t offset = 1; offset <= kContacts; ++offset)
        cities.push_back(ContactText(sample, u"City", offset));
    const auto marrowby = std::count(cities.begin(), cities.end(), u"Marrowby");
    ASSERT_GT(marrowby, 1);

    ASSERT_EQ(Play("replace.txt"), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 3u);
    EXPECT_EQ(transcript[0].shown.id, 8886);
    EXPECT_EQ(transcript[0].answer.button, 121);
    EXPECT_EQ(transcript[1].shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(transcript[2].shown.id, 8888);
    EXPECT_TRUE(Picture("replace.png"));
    for (uint64_t offset = 1; offset <= kContacts; ++offset) {
        const Quarn::unistring was = cities[offset - 1];
        EXPECT_EQ(ContactText(Copy(), u"City", offset), was == u"Marrowby" ? Quarn::unistring(u"Marrowford") : was)
            << "contact " << offset;
    }
}

// Layout mode as the user enters it, by Ctrl+L, and selects in it: a click, a
// Shift-click that adds, and a marquee from the empty layout that takes only
// what it covers. Each picture shows the selection's glow where the fields are.
TEST_F(SampleRunScripts, LayoutModeByCtrlLSelectsByClickShiftClickAndMarquee) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("layout-edit.txt"), 0);
    using Names = std::vector<Quarn::unistring>;
    const Names expected[] = {{},
                              {u"Last Name"},
                              {u"Last Name", u"Company"},
                              {u"Orders", u"Customer Since"},
                              {u"Orders", u"Customer Since"},
                              {u"Orders", u"Customer Since"},
                              {u"Customer Since"},
                              {},
                              {u"Orders"},
                              {u"Orders"},
                              {u"Orders"},
                              {},
                              {},
                              {u"Company"},
                              {},
                              {u"Note"}};
    // The last picture is taken in browse mode.
    ASSERT_EQ(sMoments.size(), std::size(expected) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sMoments[i].mode, Quarn::DataEntryView::kLayoutMode) << "picture " << i + 1;
        EXPECT_EQ(sMoments[i].selectedFields, expected[i]) << "picture " << i + 1;
    }
    EXPECT_EQ(sMoments.back().mode, Quarn::DataEntryView::kBrowseMode);
    // The glow: blue beside the left edge of Last Name's box (140, 110) while
    // it is selected, and none before; between the knobs on that edge, which
    // cover its corner and its middle.
    const auto glows = [](const IImage& image, int x, int y) {
        const uint32_t pixel = image.GetPixel(x, y);
        return int(pixel & 0xFF) > int((pixel >> 16) & 0xFF) + 40;
    };
    const IImage::Ptr before = Picture("layout-1.png"), selected = Picture("layout-2.png");
    ASSERT_TRUE(before && selected);
    EXPECT_FALSE(glows(*before, 138, 116));
    EXPECT_TRUE(glows(*selected, 138, 116));
    // Note, clicked in the portal's first row, glows there as well.
    const IImage::Ptr inPortal = Picture("layout-portal.png");
    ASSERT_TRUE(inPortal);
    EXPECT_FALSE(glows(*before, 228, 407));
    EXPECT_TRUE(glows(*inPortal, 228, 407));

    // The duplicates and, after them, the pasted copies are the selection,
    // two objects more each time than the layout had.
    const size_t objects = sMoments[3].layoutObjects;
    EXPECT_EQ(sMoments[4].layoutObjects, objects + 2) << "duplicated";
    EXPECT_EQ(sMoments[5].layoutObjects, objects + 2) << "the duplicates undone, the copies pasted";
    // Orders' orange box shows again 9 points right of and below Orders, and
    // the pasted one centred on the right click at (300, 365).
    const auto orange = [](const IImage& image, int x, int y) {
        const uint32_t pixel = image.GetPixel(x, y);
        return int((pixel >> 16) & 0xFF) > int(pixel & 0xFF) + 60;
    };
    const IImage::Ptr marquee = Picture("layout-4.png"), duplicated = Picture("layout-5.png"),
                      pasted = Picture("layout-6.png");
    ASSERT_TRUE(marquee && duplicated && pasted);
    EXPECT_FALSE(orange(*marquee, 245, 316));
    EXPECT_TRUE(orange(*duplicated, 245, 316));
    EXPECT_FALSE(orange(*duplicated, 300, 350));
    EXPECT_TRUE(orange(*pasted, 300, 350));

    // Snapped to the 13-point grid, Customer Since's right edge and top and
    // Photo's dragged corner land on grid lines; with dynamic guides Orders'
    // left edge lands on Customer Since's, and undo and redo take it back and
    // forth. Each lands where nothing else lies, so that its picture shows it.
    using Quarn::CoordRect;
    const struct {
        size_t picture;
        CoordRect bounds;
    } dragged[] = {{7, CoordRect{290, 325, 100, 20}},
                   {8, CoordRect{440, 80, 184, 180}},
                   {9, CoordRect{290, 290, 100, 20}},
                   {10, CoordRect{140, 290, 100, 20}},
                   {11, CoordRect{290, 290, 100, 20}}};
    for (const auto& c : dragged) {
        ASSERT_EQ(sMoments[c.picture - 1].selectedBounds.size(), 1u) << "picture " << c.picture;
        EXPECT_EQ(sMoments[c.picture - 1].selectedBounds[0], c.bounds) << "picture " << c.picture;
    }
    EXPECT_EQ(dragged[0].bounds.Right().AsInt() % 13, 0);
    EXPECT_EQ(dragged[0].bounds.y.AsInt() % 13, 0);
    EXPECT_EQ(dragged[1].bounds.Right().AsInt() % 13, 0);
    EXPECT_EQ(dragged[1].bounds.Bottom().AsInt() % 13, 0);

    // The title typed into shows its new text at once, and the click beside
    // it keeps that as one undo step, which the window's closing saved.
    EXPECT_EQ(sMoments[10].firstText, u"Contacts");
    EXPECT_EQ(sMoments[11].firstText, u"Contacts Book");
    EXPECT_EQ(sMoments[11].layoutUndoSteps, sMoments[10].layoutUndoSteps) << "no step while typing";
    EXPECT_EQ(sMoments[12].firstText, u"Contacts Book");
    EXPECT_EQ(sMoments[12].layoutUndoSteps, sMoments[10].layoutUndoSteps + 1);
    // The new words are drawn right of the old title.
    const IImage::Ptr untyped = Picture("layout-11.png"), typed = Picture("layout-13.png");
    ASSERT_TRUE(untyped && typed);
    EXPECT_GT(InkIn(*typed, 115, 170, 18, 36), InkIn(*untyped, 115, 170, 18, 36) + 20);
    {
        const ReopenedLayout reopened(Copy(), u"Contacts");
        ASSERT_TRUE(reopened.IsOpen());
        Quarn::OVFileUser* file = reopened.GetFile();
        Quarn::OVLayout& stored = reopened.GetLayout();
        const Quarn::LayoutObject* title = stored.GetObjectStore().GetAt(0);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->GetText(), u"Contacts Book");
        // The button's label, typed into in place, was kept as typed.
        const Quarn::LayoutObject* button = nullptr;
        for (const auto& object : stored.GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kButtonObject) button = object.get();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetText(), u"Contact List Now");

        // Browse mode's question was answered Save: Company keeps its size
        // and fill, the moved and resized objects their places.
        std::map<Quarn::unistring, const Quarn::LayoutObject*> fields;
        for (const auto& object : stored.GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject)
                fields[object->GetFieldSpec().GetName(*file)] = object.get();
        ASSERT_TRUE(fields[u"Company"] && fields[u"Customer Since"] && fields[u"Orders"] && fields[u"Photo"]);
        const Quarn::OVStyle& company = fields[u"Company"]->GetOwnStyle();
        const auto* size = company.Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kFontSize);
        const auto* fill =
            company.Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kBackgroundColor);
        ASSERT_TRUE(size && fill);
        EXPECT_EQ(std::get<Quarn::OVStyle::Length>(*size).value, 14);
        EXPECT_EQ(std::get<Quarn::OVStyle::Color>(*fill), (Quarn::OVStyle::Color{1, 1, 0.2F, 1}));
        EXPECT_EQ(fields[u"Customer Since"]->GetBounds(), dragged[0].bounds);
        // Photo's box lies below its label, which the dragged selection took in too.
        EXPECT_EQ(fields[u"Photo"]->GetBounds().width, dragged[1].bounds.width);
        EXPECT_EQ(fields[u"Photo"]->GetBounds().Bottom(), dragged[1].bounds.Bottom());
        EXPECT_EQ(fields[u"Orders"]->GetBounds(), dragged[4].bounds);
    }
    // The typed label is drawn at once, right of where the old one ended.
    const IImage::Ptr relabelled = Picture("layout-button.png");
    ASSERT_TRUE(relabelled);
    EXPECT_GT(InkIn(*relabelled, 556, 600, 396, 412), InkIn(*typed, 556, 600, 396, 412) + 20);
    EXPECT_EQ(sMoments[14].layoutUndoSteps, sMoments[13].layoutUndoSteps + 1) << "the label is one step";
    // Yellow behind Company, and its text larger than Last Name's above it.
    const auto yellow = [](const IImage& image, int x, int y) {
        const uint32_t pixel = image.GetPixel(x, y);
        return ((pixel >> 16) & 0xFF) > 0xE0 && ((pixel >> 8) & 0xFF) > 0xE0 && (pixel & 0xFF) < 0x60;
    };
    const IImage::Ptr formatted = Picture("layout-14.png"), browsed = Picture("layout-15.png");
    ASSERT_TRUE(formatted && browsed);
    EXPECT_FALSE(yellow(*typed, 300, 150));
    EXPECT_TRUE(yellow(*formatted, 300, 150));
    EXPECT_TRUE(yellow(*browsed, 700, 150));
    EXPECT_GT(InkIn(*formatted, 141, 300, 141, 159), InkIn(*formatted, 141, 300, 111, 129) + 20);

    // After a restart the file shows all of it.
    sMoments.clear();
    ASSERT_EQ(Play("layout-reopen.txt"), 0);
    const IImage::Ptr reopened = Picture("layout-reopened.png");
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(yellow(*reopened, 700, 150));
    EXPECT_EQ(InkIn(*reopened, 0, 1400, 0, 700), InkIn(*browsed, 0, 1400, 0, 700));
}

// Descending order chosen and then Ascending again in Sort Records: the radio
// buttons are one group, so the sort is ascending.
TEST_F(SampleRunScripts, SortRecordsAscendingChosenAfterDescendingSortsAscending) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("sort-ascending.txt"), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    const std::vector<Quarn::unistring>& sorted = sMoments[0].lastNames;
    ASSERT_GT(sorted.size(), 2u);
    EXPECT_TRUE(std::ranges::is_sorted(sorted)) << "A first";
    EXPECT_FALSE(std::ranges::is_sorted(sorted, std::greater<>())) << "not from Z";
}

// Records/Sort Records... answered with Last Name descending shows the list
// from the last last name to the first; Records/Unsort gives back the order
// the records were made in. Sort by Field on the Full Name calculation orders
// them by the names it computes.
TEST_F(SampleRunScripts, SortRecordsOrdersTheListByLastNameDescendingAndUnsortRestoresIt) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    Testing::ScriptedUser::SetEcho(true);
    testing::internal::CaptureStdout();
    const int code = Play("sort.txt");
    const std::string printed = testing::internal::GetCapturedStdout();
    Testing::ScriptedUser::SetEcho(false);
    ASSERT_EQ(code, 0);
    // Records are never sorted by a container: with Photo entered, Sort by Field is greyed.
    EXPECT_NE(printed.find("menu Records/Sort by Field/Ascending refused: the item is disabled"),
              std::string::npos)
        << printed;
    ASSERT_EQ(sMoments.size(), 3u);
    EXPECT_EQ(sMoments[0].layout, u"Contact List");
    const std::vector<Quarn::unistring>& sorted = sMoments[0].lastNames;
    const std::vector<Quarn::unistring>& unsorted = sMoments[1].lastNames;
    ASSERT_EQ(sorted.size(), unsorted.size());
    ASSERT_GT(sorted.size(), 2u);
    std::vector<Quarn::unistring> made;
    for (uint64_t offset = 1; offset <= unsorted.size(); ++offset)
        made.push_back(ContactText(Copy(), u"Last Name", offset));
    EXPECT_EQ(unsorted, made);
    // The sample's last names are plain capitalised words: descending is
    // the reverse of their order as texts, ties kept in creation order.
    std::vector<Quarn::unistring> expected = made;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Quarn::unistring& a, const Quarn::unistring& b) { return b < a; });
    EXPECT_EQ(sorted, expected);
    EXPECT_NE(sorted, made);
    EXPECT_EQ(sMoments[0].sortStatus, u"Sorted");
    EXPECT_EQ(sMoments[1].sortStatus, u"Unsorted");
    ASSERT_TRUE(Picture("sort-descending.png"));
    ASSERT_TRUE(Picture("sort-unsorted.png"));

    // Sort by Field on Full Name, a calculation no record keeps: the names it
    // gives the records order them, and the status area says so.
    const PictureMoment& byFullName = sMoments[2];
    EXPECT_EQ(byFullName.layout, u"Contact List");
    std::vector<Quarn::unistring> fullNames = sMoments[1].fullNames;
    ASSERT_EQ(fullNames.size(), made.size());
    std::stable_sort(fullNames.begin(), fullNames.end(),
                     [](const Quarn::unistring& a, const Quarn::unistring& b) { return b < a; });
    EXPECT_EQ(byFullName.fullNames, fullNames);
    EXPECT_NE(byFullName.fullNames, sMoments[1].fullNames);
    EXPECT_EQ(byFullName.sortStatus, u"Sorted");
    ASSERT_TRUE(Picture("sort-full-name.png"));
}

// Layouts/Contact Table: a 30-high header whose lower 20 carry the column
// headers, the gutter (23 wide) at the left, rows of 22 from y 30, columns
// of 120, 110, 150, 110 and 130 from the gutter's right edge and then the
// 100-wide column that makes a field. Colours are the table's own: header
// cells light grey over a darker lower half, the current record's gutter
// cell darker than the others, pluses in dark grey.
TEST_F(SampleRunScripts, TheContactTableShowsHeadersGutterAndARowPerRecord) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("table.txt"), 0);
    ASSERT_EQ(sMoments.size(), 8u);
    EXPECT_EQ(sMoments[0].layout, u"Contact Table");
    const IImage::Ptr table = Picture("table.png");
    ASSERT_TRUE(table);
    const auto near = [](uint32_t pixel, uint32_t rgb, int tolerance) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
        return true;
    };
    constexpr int kGutter = 23, kHeader = 30, kRow = 22;
    struct Point {
        const char* what;
        int x, y;
        uint32_t rgb;
    };
    const Point kPoints[] = {
        {"the header part above the column headers", 300, 3, 0x3D6A9E},
        {"a column header's upper half", kGutter + 4, 13, 0xE1E1E1},
        {"a column header's lower half", kGutter + 4, 25, 0xD4D4D4},
        {"the current record's gutter cell", 4, kHeader + 6, 0xBFBFBF},
        {"another record's gutter cell", 4, kHeader + kRow + 6, 0xE1E1E1},
    };
    for (const Point& p : kPoints)
        EXPECT_TRUE(near(table->GetPixel(p.x, p.y), p.rgb, 12))
            << p.what << ": " << std::hex << (table->GetPixel(p.x, p.y) & 0xFFFFFF);
    // Titles in the header cells, and a last name in each row that shows.
    EXPECT_GT(InkIn(*table, kGutter + 2, kGutter + 118, 12, 29), 0) << "Last Name's title";
    const int rows = (table->GetHeight() - kHeader) / kRow - 1;
    ASSERT_GT(rows, 5);
    for (int row = 0; row < rows; ++row)
        EXPECT_GT(InkIn(*table, kGutter + 2, kGutter + 118, kHeader + row * kRow + 2, kHeader + (row + 1) * kRow - 2), 0)
            << "row " << row;
    // The header of the column that makes a field has a plus at its middle.
    const auto plusIn = [&](const IImage& image, int left, int right, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (near(image.GetPixel(x, y), 0x666666, 10)) return true;
        return false;
    };
    EXPECT_TRUE(plusIn(*table, kGutter + 660, kGutter + 680, 15, 25)) << "the new-field column's plus";
    EXPECT_FALSE(plusIn(*table, 0, kGutter, kHeader, table->GetHeight() - 40)) << "no plus beside records";

    // Sorted from Z by the header's menu; record 51 made; "Rating" typed into
    // the title of the column the plus made.
    EXPECT_TRUE(std::ranges::is_sorted(sMoments[1].lastNames, std::greater<>())) << "Z first";
    EXPECT_EQ(sMoments[2].found, 51u);
    const IImage::Ptr named = Picture("table-named.png");
    ASSERT_TRUE(named);
    // Company closed up by 40: the new column (110 wide) stands from 23 + 580.
    EXPECT_GT(InkIn(*named, kGutter + 585, kGutter + 685, 12, 29), 0) << "Rating's title";

    // Table View Properties: grid lines across and down in their light grey,
    // no header part (the column headers at the top), rows 30 high.
    const IImage::Ptr gridded = Picture("table-properties.png");
    ASSERT_TRUE(gridded);
    constexpr uint32_t kGrid = 0xBFBFBF;
    EXPECT_FALSE(near(gridded->GetPixel(300, 3), 0x3D6A9E, 12)) << "no header part";
    EXPECT_TRUE(near(gridded->GetPixel(kGutter + 150, 3), 0xE1E1E1, 12)) << "a column header at the top";
    std::vector<int> across;
    for (int y = 20; y < int(gridded->GetHeight()); ++y)
        if ((gridded->GetPixel(kGutter + 60, y) & 0xFFFFFF) == kGrid) across.push_back(y);
    ASSERT_GT(across.size(), 5u);
    int spaced = 0;
    for (size_t i = 1; i < across.size(); ++i) spaced += across[i] - across[i - 1] == 30;
    EXPECT_GT(spaced, 10) << "a line under each 30-high row";
    // Down each column's right edge: Last Name 120, First Name 110, Company
    // 110, City 110, Phone 130 and Rating 120 wide, just above a line across.
    const int y = across[2] - 3;
    std::vector<int> down;
    for (int x = kGutter; x < kGutter + 760; ++x)
        if ((gridded->GetPixel(x, y) & 0xFFFFFF) == kGrid) down.push_back(x - kGutter);
    EXPECT_EQ(down, (std::vector<int>{119, 229, 339, 449, 579, 699}));

    // City's title double-clicked: a white edit frame in place of the
    // header's grey while "City", then "Town", is typed; the click on a
    // record leaves it, and the header shows the grey of its column, which
    // the clicks selected.
    constexpr int kCity = kGutter + 340;
    const IImage::Ptr editing = Picture("table-title-edit.png"), typed = Picture("table-title-typed.png"),
                      renamed = Picture("table-title-renamed.png");
    ASSERT_TRUE(editing && typed && renamed);
    for (const IImage* picture : {editing.get(), typed.get()}) {
        EXPECT_TRUE(near(picture->GetPixel(kCity + 4, 4), 0xFFFFFF, 4))
            << "the edit frame: " << std::hex << (picture->GetPixel(kCity + 4, 4) & 0xFFFFFF);
        EXPECT_GT(InkIn(*picture, kCity + 2, kCity + 108, 1, 19), 0) << "the title on it";
    }
    EXPECT_TRUE(near(renamed->GetPixel(kCity + 4, 4), 0xBFBFBF, 12))
        << "no frame once left: " << std::hex << (renamed->GetPixel(kCity + 4, 4) & 0xFFFFFF);
    EXPECT_GT(InkIn(*renamed, kCity + 2, kCity + 108, 1, 19), 0) << "Town's title";

    // Company's title, half out of sight at the left of the narrowed window,
    // double-clicked: the document and its header scrolled so that its edit
    // frame starts 26 right of the gutter, First Name's header before it.
    const IImage::Ptr scrolled = Picture("table-title-scrolled.png");
    ASSERT_TRUE(scrolled);
    constexpr int kCompany = kGutter + 26;
    EXPECT_TRUE(near(scrolled->GetPixel(kCompany + 4, 4), 0xFFFFFF, 4))
        << "the edit frame: " << std::hex << (scrolled->GetPixel(kCompany + 4, 4) & 0xFFFFFF);
    EXPECT_TRUE(near(scrolled->GetPixel(kGutter + 10, 4), 0xE1E1E1, 12))
        << "First Name's header: " << std::hex << (scrolled->GetPixel(kGutter + 10, 4) & 0xFFFFFF);
    EXPECT_GT(InkIn(*scrolled, kCompany + 2, kCompany + 106, 1, 19), 0) << "Company's title on it";

    // After a restart: the widths, the record and the field are kept; the
    // sort belonged to the found set.
    sMoments.clear();
    ASSERT_EQ(Play("table-reopen.txt"), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_EQ(sMoments[0].found, 51u);
    EXPECT_FALSE(std::ranges::is_sorted(sMoments[0].lastNames, std::greater<>())) << "no longer sorted";
    EXPECT_EQ(sMoments[0].lastNames.front(), ContactText(Copy(), u"Last Name", 1));
    const ReopenedLayout reopened(Copy(), u"Contact Table");
    ASSERT_TRUE(reopened.IsOpen());
    Quarn::OVFileUser* file = reopened.GetFile();
    Quarn::OVLayout& stored = reopened.GetLayout();
    std::vector<std::pair<Quarn::unistring, double>> columns;
    for (const Quarn::LayoutObject* column : Quarn::TableLayoutBuilder::BuildColumnIndexList(stored))
        columns.emplace_back(column->GetFieldSpec().GetName(*file), column->GetBounds().width.Value());
    ASSERT_EQ(columns.size(), 6u);
    EXPECT_EQ(columns[2], (std::pair<Quarn::unistring, double>{u"Company", 110}));
    EXPECT_EQ(columns[5].first, u"Rating");
    EXPECT_EQ(columns[3].first, u"Town") << "City renamed through its title";
    // First Name's Options sheet, reached from its column's Field Type menu,
    // gave it a constant for new records.
    const Quarn::DBFieldSpec firstName = columns[1].first == u"First Name"
                                             ? Quarn::TableLayoutBuilder::BuildColumnIndexList(stored)[1]->GetFieldSpec()
                                             : Quarn::DBFieldSpec();
    ASSERT_EQ(columns[1].first, u"First Name");
    const Quarn::DBField field(*firstName.GetFieldCatalog(*file), firstName.GetFieldKey());
    EXPECT_NE(field.GetOptions() & Quarn::DBField::kOptionEntryConstant, 0u);
    EXPECT_EQ(field.GetEntryConstant(), u"Unnamed");
}

// The table's column headers worked through their menus: a right click on
// Last Name answered Sort Descending sorts the contacts from Z with the sort
// icon in the header; one on City answered Remove Column hides City, which
// the layout keeps.
TEST_F(SampleRunScripts, TheColumnMenusSortTheTableAndHideAColumn) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("table-menus.txt"), 0);
    ASSERT_EQ(sMoments.size(), 2u);
    const std::vector<Quarn::unistring>& names = sMoments[0].lastNames;
    ASSERT_GT(names.size(), 2u);
    EXPECT_TRUE(std::ranges::is_sorted(names, std::greater<>())) << "Z first";
    EXPECT_FALSE(std::ranges::is_sorted(names)) << "not as they were made";

    const IImage::Ptr sorted = Picture("table-sorted.png"), hidden = Picture("table-hidden.png");
    ASSERT_TRUE(sorted && hidden);
    // The icon stands 6 right of the title's left edge, the title being
    // centred in Last Name's 120; the unsorted City has none.
    constexpr int kGutter = 23;
    const auto iconIn = [](const IImage& image, int left, int top) {
        for (int y = top; y < top + 10; ++y)
            for (int x = left; x < left + 10; ++x)
                if ((image.GetPixel(x, y) & 0xFFFFFF) == 0x666666) return true;
        return false;
    };
    EXPECT_TRUE(iconIn(*sorted, kGutter + 7, 15)) << "the sort icon beside Last Name";
    EXPECT_FALSE(iconIn(*sorted, kGutter + 380 + 7, 15)) << "none beside City";
    // City's column is gone: the columns after it close up, so the plus of
    // the column that makes a field moves 110 to the left.
    const auto plusAt = [](const IImage& image, int middle) {
        for (int y = 15; y < 25; ++y)
            for (int x = middle - 10; x < middle + 10; ++x)
                if ((image.GetPixel(x, y) & 0xFFFFFF) == 0x666666) return true;
        return false;
    };
    EXPECT_TRUE(plusAt(*sorted, kGutter + 670));
    EXPECT_FALSE(plusAt(*hidden, kGutter + 670));
    EXPECT_TRUE(plusAt(*hidden, kGutter + 560));

    const ReopenedLayout reopened(Copy(), u"Contact Table");
    ASSERT_TRUE(reopened.IsOpen());
    Quarn::OVFileUser* file = reopened.GetFile();
    Quarn::OVLayout& stored = reopened.GetLayout();
    std::vector<Quarn::unistring> hiddenFields;
    for (const auto& object : stored.GetObjectStore())
        if (object->HasFlag(OVDocWindow::kHiddenInTableViewFlag))
            hiddenFields.push_back(object->GetFieldSpec().GetName(*file));
    EXPECT_EQ(hiddenFields, std::vector<Quarn::unistring>{u"City"});
}

// The City header's menu groups the table by City, which sorts it by City
// (the header shows the sort icon), and its Leading Subtotals/Count puts the
// count of cities in a grand summary row above the rows. The rows' menus
// colour the summary row, the records' rows and every other row. The file
// keeps the summary field, both parts, the colours and the types other
// headers gave their fields: a total of Orders, a calculation, a number.
TEST_F(SampleRunScripts, TheColumnMenuGroupsAndCountsTheTableByCity) {
    ASSERT_EQ(Play("table-summaries.txt"), 0);
    const IImage::Ptr grouped = Picture("table-grouped.png"), counted = Picture("table-counted.png"),
                      coloured = Picture("table-coloured.png");
    ASSERT_TRUE(grouped && counted && coloured);
    constexpr int kGutter = 23, kCityLeft = kGutter + 380;
    const auto iconIn = [](const IImage& image, int left) {
        for (int y = 15; y < 25; ++y)
            for (int x = left; x < left + 10; ++x)
                if ((image.GetPixel(x, y) & 0xFFFFFF) == 0x666666) return true;
        return false;
    };
    EXPECT_TRUE(iconIn(*grouped, kCityLeft + 7)) << "sorted by City";
    EXPECT_FALSE(iconIn(*grouped, kGutter + 7)) << "not by Last Name";
    // Below the headers (from 30) each city's 22-high rows follow a 20-high
    // group row, empty as its part is; the first group stands at the top.
    std::map<Quarn::unistring, int> perCity;
    for (uint64_t offset = 1; offset <= 50; ++offset) ++perCity[ContactText(Copy(), u"City", offset)];
    ASSERT_GT(perCity.size(), 2u);
    int top = 30;
    for (const auto& [city, records] : perCity) {
        if (top + 20 + 22 > int(grouped->GetHeight())) break;
        EXPECT_EQ(InkIn(*grouped, kGutter + 2, kGutter + 118, top + 3, top + 17), 0) << "the group row before " << city.ToUTF8();
        EXPECT_GT(InkIn(*grouped, kGutter + 2, kGutter + 118, top + 23, top + 37), 0) << "the first of " << city.ToUTF8();
        top += 20 + records * 22;
    }
    // Then the grand summary's row above them, which shows only under City.
    EXPECT_EQ(InkIn(*counted, kGutter + 2, kGutter + 118, 33, 47), 0);
    EXPECT_GT(InkIn(*counted, kCityLeft + 2, kCityLeft + 40, 33, 47), 0) << "the count";
    EXPECT_EQ(InkIn(*counted, kGutter + 2, kGutter + 118, 53, 67), 0) << "the first group row";
    EXPECT_GT(InkIn(*counted, kGutter + 2, kGutter + 118, 73, 87), 0) << "its first record";
    const auto near = [](uint32_t pixel, uint32_t rgb) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 6) return false;
        return true;
    };
    // The summary row is yellow where no field covers it, beside the count as
    // before it; the records' rows are covered by their fields' boxes.
    constexpr uint32_t kYellow = 0xFFFCAB, kBlue = 0xCADBFE, kPeach = 0xFFF0E0;
    for (const int x : {30, 300, 600})
        EXPECT_TRUE(near(coloured->GetPixel(x, 40), kYellow)) << x << ": " << std::hex << coloured->GetPixel(x, 40);
    EXPECT_FALSE(near(counted->GetPixel(300, 40), kYellow));
    EXPECT_GT(InkIn(*coloured, kCityLeft + 2, kCityLeft + 40, 33, 47), 0) << "the count still shows";

    const ReopenedLayout reopened(Copy(), u"Contact Table");
    ASSERT_TRUE(reopened.IsOpen());
    Quarn::OVFileUser* file = reopened.GetFile();
    Quarn::OVLayout& stored = reopened.GetLayout();
    std::vector<int32_t> types;
    Quarn::unistring groupedBy;
    for (const Quarn::LayoutPart& part : stored.GetPartList()) {
        types.push_back(part.GetType());
        if (part.GetType() == Quarn::LayoutPart::kLeadingSubSummaryPart) groupedBy = part.GetBreakField().GetName(*file);
    }
    EXPECT_TRUE(std::ranges::find(types, Quarn::LayoutPart::kLeadingGrandSummaryPart) != types.end());
    EXPECT_EQ(groupedBy, u"City");
    const auto colourRef = [](const Quarn::OVStyle::Color& colour) {
        return uint32_t(colour.red * 255 + 0.5F) << 16 | uint32_t(colour.green * 255 + 0.5F) << 8 |
               uint32_t(colour.blue * 255 + 0.5F);
    };
    const Quarn::LayoutPartList& parts = stored.GetPartList();
    const Quarn::LayoutPart* summaryPart = parts.GetPart(parts.FindPart(Quarn::LayoutPart::kLeadingGrandSummaryPart));
    const Quarn::LayoutPart* body = parts.GetPart(parts.FindPart(Quarn::LayoutPart::kBodyPart));
    ASSERT_TRUE(summaryPart && body);
    EXPECT_EQ(colourRef(summaryPart->GetBackgroundColor()), kYellow);
    EXPECT_EQ(colourRef(body->GetBackgroundColor()), kPeach);
    EXPECT_EQ(colourRef(body->GetAlternateBackgroundColor()), kBlue);
    EXPECT_TRUE(body->UseAltStyling());
    std::vector<Quarn::unistring> summaries;
    for (const auto& object : stored.GetObjectStore())
        if (stored.GetPartList().GetPart(stored.FindPart(*object))->GetType() == Quarn::LayoutPart::kLeadingGrandSummaryPart)
            summaries.push_back(object->GetFieldSpec().GetName(*file));
    EXPECT_EQ(summaries, std::vector<Quarn::unistring>{u"City Count"});
    // The group rows show City and the colour City's menu gave them.
    const int32_t groupIndex = parts.FindPart(Quarn::LayoutPart::kLeadingSubSummaryPart);
    ASSERT_GE(groupIndex, 0);
    EXPECT_EQ(colourRef(parts.GetPart(groupIndex)->GetBackgroundColor()), 0xD9EACAu);
    const Quarn::LayoutObject* groupField = Quarn::TableLayoutBuilder::FindBreakField(stored, groupIndex);
    ASSERT_NE(groupField, nullptr);
    EXPECT_EQ(groupField->GetFieldSpec().GetName(*file), u"City");
    Quarn::DBFieldCatalog* fields = file->GetFieldCatalog(
        file->GetTableAliasCatalog().GetBaseTableKey(stored.GetTableAliasKey()));
    ASSERT_NE(fields, nullptr);
    Quarn::KTSerialKey<9> phone;
    ASSERT_TRUE(fields->GetKeyByName(u"Phone", phone));
    EXPECT_EQ(Quarn::DBField(*fields, phone).GetDataType(), Quarn::DBField::kDataNumber);

    // First Name became a total of Orders, Company a calculation: both kept,
    // and read from the records as the table showed them.
    Quarn::KTSerialKey<9> firstName, company, orders, city;
    ASSERT_TRUE(fields->GetKeyByName(u"First Name", firstName) && fields->GetKeyByName(u"Company", company) &&
                fields->GetKeyByName(u"Orders", orders) && fields->GetKeyByName(u"City", city));
    const Quarn::DBField summary(*fields, firstName), calculation(*fields, company);
    ASSERT_EQ(summary.GetFieldType(), Quarn::DBField::kFieldTypeSummary);
    Quarn::DBField::SummaryDef total;
    ASSERT_FALSE(summary.GetSummaryDef(total).IsError());
    EXPECT_EQ(total.GetSummaryType(), Quarn::DBField::SummaryDef::kTotal);
    EXPECT_EQ(total.GetField().GetFieldKey(), orders);
    ASSERT_EQ(calculation.GetFieldType(), Quarn::DBField::kFieldTypeCalculation);
    Quarn::KTSerialKey<9> context;
    Quarn::unistring formula;
    ASSERT_FALSE(calculation.GetCalculationText(Quarn::DBField::kCalcFormula, context, formula).IsError());
    EXPECT_EQ(formula, u"Upper ( City )");
    const Quarn::KTSerialKey<9> occurrence = stored.GetTableAliasKey();
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    ASSERT_FALSE(file->FindAll(occurrence, rows).IsError());
    const auto value = [&](const Quarn::KTSerialKey<9>& field, uint64_t row) {
        Quarn::DBCursor cursor(rows.get(), row);
        Quarn::DBData data;
        EXPECT_FALSE(file->GetFieldData(Quarn::DBFieldSpec(occurrence, field), cursor, data).IsError());
        return data.GetAsText();
    };
    double sum = 0;
    for (uint64_t row = 1; row <= rows->GetRowCount(); ++row) {
        sum += std::stod(Quarn::ToUTF8(value(orders, row)));
        std::string upper = Quarn::ToUTF8(value(city, row));
        std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        EXPECT_EQ(Quarn::ToUTF8(value(company, row)), upper) << row;
    }
    EXPECT_EQ(std::stod(Quarn::ToUTF8(value(firstName, 1))), sum);
    // The columns drawn anew: First Name's rows show the total, not names.
    const IImage::Ptr retyped = Picture("table-retyped.png");
    ASSERT_TRUE(retyped);
    constexpr int kFirstNameLeft = kGutter + 120;
    EXPECT_NE(InkIn(*retyped, kFirstNameLeft + 2, kFirstNameLeft + 108, 50, 200),
              InkIn(*counted, kFirstNameLeft + 2, kFirstNameLeft + 108, 50, 200));
}

// The table scrolled both ways: sideways the column headers go with their
// columns while the gutter and its corner stay; up and down the headers stay
// while the rows and their gutter cells move. A gutter cell's click makes its
// record current (its cell darker); City's title, double-clicked where it was
// scrolled to, shows the white edit frame.
TEST_F(SampleRunScripts, TheTablesHeadersAndGutterKeepTheirPlaceAsItScrolls) {
    ASSERT_EQ(Play("table-scroll.txt"), 0);
    const IImage::Ptr start = Picture("table-scroll.png"), right = Picture("table-scroll-right.png"),
                      down = Picture("table-scroll-down.png"), clicked = Picture("table-scroll-gutter.png"),
                      title = Picture("table-scroll-title.png");
    ASSERT_TRUE(start && right && down && clicked && title);
    const int width = int(start->GetWidth()), height = int(start->GetHeight());
    ASSERT_EQ(int(down->GetWidth()), width);
    ASSERT_EQ(int(down->GetHeight()), height);
    constexpr int kGutter = 23, kHeader = 30;
    const auto same = [](const IImage& a, const IImage& b, int left, int right, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if ((a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF)) return false;
        return true;
    };
    const auto near = [](uint32_t pixel, uint32_t rgb) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 12) return false;
        return true;
    };
    EXPECT_TRUE(same(*start, *right, 0, kGutter, 0, height)) << "the gutter and its corner stay sideways";
    EXPECT_FALSE(same(*start, *right, kGutter, width, kHeader - 20, kHeader)) << "the headers go with the columns";
    // The vertical scroll bar beside them moves its thumb down.
    constexpr int kScrollBar = 17;
    EXPECT_TRUE(same(*right, *down, 0, width - kScrollBar, 0, kHeader)) << "the headers stay up and down";
    EXPECT_FALSE(same(*right, *down, 0, kGutter, kHeader, height)) << "the gutter's cells go with the rows";
    EXPECT_TRUE(near(down->GetPixel(4, 140), 0xE1E1E1)) << std::hex << down->GetPixel(4, 140);
    EXPECT_TRUE(near(clicked->GetPixel(4, 140), 0xBFBFBF)) << "the clicked row's record is current";
    EXPECT_TRUE(near(clicked->GetPixel(340, 14), 0xE1E1E1)) << std::hex << clicked->GetPixel(340, 14);
    EXPECT_TRUE(near(title->GetPixel(340, 14), 0xFFFFFF)) << "City's title on its edit frame";
}

// View/View as Table shows the Contact List, made as a list, as a table:
// the column headers of its body's fields at the top (the list's header part
// is not shown), side by side from the left in the table's 20-high rows, the
// gutter beside them, the current record's cell darker. View/View as List
// brings the list's header back. The Contacts form as a table shows its
// fields as columns that do not overlap, a record a row; as a form again,
// and in the file, it is what it was.
TEST_F(SampleRunScripts, ViewAsTableShowsListAndFormLayoutsAsTablesAndLeavesThemAlone) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("view-as-table.txt"), 0);
    ASSERT_EQ(sMoments.size(), 4u);
    EXPECT_EQ(sMoments[0].layout, u"Contact List");
    EXPECT_EQ(sMoments[0].viewStyle, 2);
    EXPECT_EQ(sMoments[1].viewStyle, 1);
    const IImage::Ptr table = Picture("view-as-table.png"), list = Picture("view-as-list.png");
    ASSERT_TRUE(table && list);
    const auto near = [](uint32_t pixel, uint32_t rgb) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 12) return false;
        return true;
    };
    // Last Name's column is the first, 120 wide.
    constexpr int kGutter = 23, kLastName = kGutter, kTop = 20, kRow = 20;
    EXPECT_TRUE(near(table->GetPixel(kLastName + 4, 4), 0xE1E1E1)) << "a column header's upper half";
    EXPECT_GT(InkIn(*table, kLastName + 2, kLastName + 118, 2, 18), 0) << "Last Name's title";
    EXPECT_TRUE(near(table->GetPixel(4, kTop + 6), 0xBFBFBF)) << "the current record's gutter cell";
    EXPECT_TRUE(near(table->GetPixel(4, kTop + kRow + 6), 0xE1E1E1)) << "another record's gutter cell";
    for (int row = 0; row < 10; ++row)
        EXPECT_GT(InkIn(*table, kLastName + 2, kLastName + 118, kTop + row * kRow + 3, kTop + row * kRow + 17), 0)
            << "row " << row;
    // As a list again (its gutter 3 wide): the header part's bold titles over
    // the rows, no column headers.
    EXPECT_FALSE(near(list->GetPixel(kLastName + 20 + 4, 4), 0xE1E1E1));
    EXPECT_GT(InkIn(*list, 3 + 20, 3 + 110, 22, 38), 0) << "the list's own title";

    // The form as a table: First Name then Last Name, each 260 wide, the
    // rows 20 high under the headers.
    const PictureMoment& formTable = sMoments[2];
    const PictureMoment& formAgain = sMoments[3];
    EXPECT_EQ(formTable.layout, u"Contacts");
    EXPECT_EQ(formTable.viewStyle, 2);
    ASSERT_EQ(formTable.lastNameBounds.size(), 1u);
    EXPECT_EQ(formTable.lastNameBounds[0], (Quarn::CoordRect{260, 60, 260, 20}))
        << formTable.lastNameBounds[0].x.Value() << "," << formTable.lastNameBounds[0].y.Value();
    const IImage::Ptr formAsTable = Picture("form-as-table.png"), formAsForm = Picture("form-as-form.png");
    ASSERT_TRUE(formAsTable && formAsForm);
    constexpr int kFirst = kGutter, kSecond = kGutter + 260;
    EXPECT_GT(InkIn(*formAsTable, kFirst + 2, kFirst + 258, 2, 18), 0) << "First Name's title";
    EXPECT_GT(InkIn(*formAsTable, kSecond + 2, kSecond + 258, 2, 18), 0) << "Last Name's title";
    // Each column's rows hold one name each: ink in every row's band of both
    // columns, none on the lines between the rows.
    for (int row = 0; row < 10; ++row) {
        const int top = kTop + row * kRow;
        EXPECT_GT(InkIn(*formAsTable, kFirst + 2, kFirst + 258, top + 3, top + 17), 0) << "First Name, row " << row;
        EXPECT_GT(InkIn(*formAsTable, kSecond + 2, kSecond + 258, top + 3, top + 17), 0) << "Last Name, row " << row;
    }
    // No column overlaps another: the first's text ends before the second
    // begins, and the edge between them is a single grid line.
    const std::vector<int> ink = InkByColumn(*formAsTable, kSecond - 12, kSecond + 3, kTop + 3, kTop + 17);
    EXPECT_EQ(std::accumulate(ink.begin(), ink.begin() + 10, 0), 0) << "a name running into the next column";

    // As a form again: Last Name where the form has it, the form's objects all there.
    EXPECT_EQ(formAgain.viewStyle, 0);
    ASSERT_EQ(formAgain.lastNameBounds.size(), 1u);
    EXPECT_EQ(formAgain.lastNameBounds[0], (Quarn::CoordRect{140, 110, 260, 20}));
    EXPECT_GT(InkIn(*formAsForm, 140 + 2, 140 + 200, kLastNameTop, kLastNameBottom), 0) << "Last Name on the form";

    // Started again: the file keeps the form as the sample has it, its table
    // layout beside it.
    const auto shapes = [](const Quarn::OVLayout& layout) {
        std::vector<std::pair<int32_t, Quarn::CoordRect>> objects;
        for (const auto& object : layout.GetObjectStore()) objects.emplace_back(object->GetType(), object->GetBounds());
        return objects;
    };
    const ReopenedLayout original(PlaceSolution(), u"Contacts"), kept(Copy(), u"Contacts");
    ASSERT_TRUE(original.IsOpen() && kept.IsOpen());
    EXPECT_FALSE(original.GetLayout().HasTableLayout());
    EXPECT_EQ(shapes(kept.GetLayout()), shapes(original.GetLayout()));
    EXPECT_EQ(kept.GetLayout().GetBaseWidth(), original.GetLayout().GetBaseWidth());
    EXPECT_EQ(kept.GetLayout().GetPartList().GetTotalHeight(), original.GetLayout().GetPartList().GetTotalHeight());
    ASSERT_TRUE(kept.GetLayout().HasTableLayout());
    kept.GetLayout().SetLoadTableLayout(true);
    const std::vector<Quarn::LayoutObject*> columns = Quarn::TableLayoutBuilder::BuildColumnIndexList(kept.GetLayout());
    ASSERT_GE(columns.size(), 2u);
    EXPECT_EQ(columns[1]->GetFieldSpec().GetName(*kept.GetFile()), u"Last Name");
}

// The Contact Table's headers dragged: Company's right edge 40 to the left
// (150 becomes 110), then Last Name by its title into City's right half. The
// file keeps the new widths and order when it is opened again, and the
// picture shows the headers in that order: Last Name's title now lies where
// City's was, after City.
TEST_F(SampleRunScripts, DraggingTheContactTablesHeadersResizesAndMovesColumnsForGood) {
    ASSERT_EQ(Play("table-columns.txt"), 0);
    std::vector<std::pair<Quarn::unistring, double>> columns;
    {
        const ReopenedLayout reopened(Copy(), u"Contact Table");
        ASSERT_TRUE(reopened.IsOpen());
        Quarn::OVFileUser* file = reopened.GetFile();
        Quarn::OVLayout& table = reopened.GetLayout();
        for (const Quarn::LayoutObject* column : Quarn::TableLayoutBuilder::BuildColumnIndexList(table))
            columns.emplace_back(column->GetFieldSpec().GetName(*file), column->GetBounds().width.Value());
    }
    const std::vector<std::pair<Quarn::unistring, double>> expected{
        {u"First Name", 110}, {u"Company", 110}, {u"City", 110}, {u"Last Name", 120}, {u"Phone", 130}};
    EXPECT_EQ(columns, expected);
    const IImage::Ptr picture = Picture("table-columns.png");
    ASSERT_TRUE(picture);
    // Titles: ink in Last Name's new header (23 + 330 to 23 + 450) and in
    // the moved First Name's (23 to 23 + 110).
    EXPECT_GT(InkIn(*picture, 23 + 335, 23 + 445, 12, 29), 0) << "Last Name's title after City";
    EXPECT_GT(InkIn(*picture, 23 + 5, 23 + 105, 12, 29), 0) << "First Name's title first";
}

// Records > Replace Field Contents... from City on the form, with a
// calculated result: the editor refuses a faulty formula with its alert and
// nothing changes; with Upper ( City ) every contact's city is put in
// capitals, which the list then shows.
TEST_F(SampleRunScripts, ReplaceFieldContentsPutsEveryCityInCapitalsThroughTheCalculationEditor) {
    constexpr uint64_t kContacts = 50;
    const std::string sample = PlaceSolution();
    std::vector<Quarn::unistring> cities;
    for (uint64_t offset = 1; offset <= kContacts; ++offset)
        cities.push_back(ContactText(sample, u"City", offset));
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);

    ASSERT_EQ(Play("replace-field.txt"), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 6u);
    EXPECT_EQ(transcript[0].shown.id, 2500);
    EXPECT_NE(transcript[0].shown.text.find(u"\"City\" in the 50 records"), Quarn::unistring::npos)
        << transcript[0].shown.text.ToUTF8();
    for (size_t refusal : {2u, 3u}) {
        EXPECT_EQ(transcript[refusal].shown.kind, Testing::ShownKind::kAlert);
        EXPECT_EQ(transcript[refusal].shown.text, u"The parentheses in this calculation do not match.");
    }
    EXPECT_EQ(transcript[4].shown.id, 2500);
    EXPECT_EQ(transcript[5].shown.id, transcript[1].shown.id);
    for (uint64_t offset = 1; offset <= kContacts; ++offset) {
        Quarn::unistring upper = cities[offset - 1];
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; });
        EXPECT_EQ(ContactText(Copy(), u"City", offset), upper) << "contact " << offset;
    }
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_EQ(sMoments[0].layout, u"Contact List");
    EXPECT_TRUE(Picture("replace-field.png"));
}

// Scripts > Find Customers leaves the list with the customers alone, by last
// name; Scripts > Count Contacts shows the found count in its own dialog.
TEST_F(SampleRunScripts, TheScriptsMenuFindsTheCustomersAndCountsThem) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("scripts.txt"), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    const PictureMoment& found = sMoments[0];
    EXPECT_EQ(found.layout, u"Contact List");
    EXPECT_EQ(found.mode, 0);
    std::vector<Quarn::unistring> customers;
    for (uint64_t offset = 1; offset <= 50; ++offset)
        if (ContactText(Copy(), u"Category", offset) == u"Customer")
            customers.push_back(ContactText(Copy(), u"Last Name", offset));
    ASSERT_FALSE(customers.empty());
    ASSERT_LT(customers.size(), 50u);
    std::stable_sort(customers.begin(), customers.end());
    EXPECT_EQ(found.lastNames, customers);
    EXPECT_EQ(found.found, customers.size());
    ASSERT_TRUE(Picture("scripts-customers.png"));

    // The count's dialog, with the number found in its message.
    const Quarn::unistring count = Quarn::unistring::FromUTF8(std::to_string(customers.size()));
    bool shown = false;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.shown.kind == Testing::ShownKind::kDialog && entry.shown.id == 6606) {
            shown = true;
            EXPECT_NE(entry.shown.text.find(count), Quarn::unistring::npos) << entry.shown.text.ToUTF8();
            EXPECT_EQ(entry.answer.button, 100);
        }
    EXPECT_TRUE(shown);
}

namespace {
std::vector<std::vector<std::string>> CommaRows(const std::string& text);
} // namespace

// Exported to a comma file and imported back: 100 records found, the last 50
// the first 50 again, field for field; the summary counts 50 read, 50
// imported and none skipped. The file holds a column for every field of the
// layout, in its order: the portal's fields with the first related call's
// values, the picture's column with its file's name.
TEST_F(SampleRunScripts, ExportedContactsImportBackAsACopyOfEachRecord) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("import-export.txt"), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_EQ(sMoments[0].found, 100u);
    EXPECT_EQ(sMoments[0].record, 51);
    const std::string csv = FileBytes(mFiles.Append("build/contacts.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 50);
    // UTF-8, as a new export is, with its mark.
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::vector<std::string>> rows = CommaRows(csv.substr(3));
    ASSERT_EQ(rows.size(), 50u);
    const std::vector<std::string> ada = {"Ada", "Quillfeather", "Lumenforge Works",
                                          "ada.quillfeather@lumenforge.example", "555-0101", "Marrowby", "Customer",
                                          "42", "2015-03-12", "Ada Quillfeather", "", "555-0201\x1D" "555-0301\x1D" "555-0401",
                                          "2024-01-08", "Asked for the spring catalogue",
                                          "Prefers calls in the morning.", "https://lumenforge.example"};
    EXPECT_EQ(rows[0], ada);
    for (const char16_t* field : {u"First Name", u"Last Name", u"Company", u"Email", u"Phone", u"City",
                                  u"Category", u"Orders", u"Customer Since", u"Full Name", u"Other Phones",
                                  u"Notes", u"Website"})
        for (uint64_t offset = 1; offset <= 50; ++offset)
            EXPECT_EQ(ContactText(Copy(), field, offset + 50), ContactText(Copy(), field, offset))
                << Quarn::unistring(field).ToUTF8() << " " << offset;
    bool summarised = false;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.shown.kind == Testing::ShownKind::kDialog && entry.shown.id == 4120) {
            summarised = true;
            const Quarn::unistring counts = u"Total records read: 50\nRecords imported: 50\nRecords skipped due to errors: 0";
            EXPECT_EQ(entry.shown.text.substr(0, counts.size()), counts);
        }
    EXPECT_TRUE(summarised);
}

// The exported file imported through the mapping dialog's new-table item:
// a table of the file's columns, named after it ("contacts 2", as names
// ignore case), holding its 50 records field for field.
// The sample's records file, whose first row names the fields, is asked
// about once and becomes the table "records" with those names.
TEST_F(SampleRunScripts, AFileImportedThroughTheMapBecomesANewTable) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    std::filesystem::create_directories(mFiles.Append("samples/contacts"));
    std::filesystem::copy_file(std::filesystem::path(runs ? runs : "samples/runs") / "../contacts/records.csv",
                               mFiles.Append("samples/contacts/records.csv"));
    ASSERT_EQ(Play("import-map.txt"), 0);
    size_t mapped = 0, asked = 0;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript()) {
        mapped += entry.shown.kind == Testing::ShownKind::kDialog && entry.shown.id == 5039;
        asked += entry.shown.kind == Testing::ShownKind::kDialog && entry.shown.id == 4101;
    }
    EXPECT_EQ(mapped, 2u);
    EXPECT_EQ(asked, 1u);
    for (const char16_t* field : {u"First Name", u"Last Name", u"City"})
        for (uint64_t offset : {1u, 25u, 50u})
            EXPECT_EQ(TableText(Copy(), u"records", field, offset), ContactText(Copy(), field, offset))
                << Quarn::unistring(field).ToUTF8() << " " << offset;
    EXPECT_EQ(TableText(Copy(), u"records", u"First Name", 51), u"<no record>");
    const struct {
        const char16_t* contactField;
        const char16_t* newField;
    } columns[] = {{u"First Name", u"Field1"}, {u"Last Name", u"Field2"}, {u"City", u"Field6"}};
    for (const auto& column : columns)
        for (uint64_t offset : {1u, 25u, 50u})
            EXPECT_EQ(TableText(Copy(), u"contacts 2", column.newField, offset), ContactText(Copy(), column.contactField, offset))
                << Quarn::unistring(column.newField).ToUTF8() << " " << offset;
    EXPECT_EQ(TableText(Copy(), u"contacts 2", u"Field1", 51), u"<no record>");
}

// Two exports through the field order dialog: City moved first, Last Name
// after it; the second file holds those two, in that order, for each contact.
TEST_F(SampleRunScripts, AnExportWritesTheFieldsChosenInTheOrderChosen) {
    ASSERT_EQ(Play("export-order.txt"), 0);
    size_t ordered = 0;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        ordered += entry.shown.kind == Testing::ShownKind::kDialog && entry.shown.id == 5040;
    EXPECT_EQ(ordered, 2u);
    const std::string text = FileBytes(mFiles.Append("build/contacts-order.csv"));
    // UTF-8, a new export's set, with its mark.
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    std::istringstream lines(text.substr(3));
    std::string line;
    uint64_t offset = 0;
    while (std::getline(lines, line)) {
        ++offset;
        const std::string expected = ContactText(Copy(), u"City", offset).ToUTF8() + "," +
                                     ContactText(Copy(), u"Last Name", offset).ToUTF8() + "\r";
        EXPECT_EQ(line, expected) << offset;
    }
    EXPECT_EQ(offset, 50u);
}

namespace {

// Rows of a comma file: quoted values may hold commas, doubled quotes and line breaks.
std::vector<std::vector<std::string>> CommaRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string value;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                value += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(value));
            value.clear();
        } else if (c == '\n') {
            row.push_back(std::move(value));
            value.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else if (c != '\r') {
            value += c;
        }
    }
    if (!value.empty() || !row.empty()) {
        row.push_back(std::move(value));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

// Saved as a workbook and exported as one: a header row of the layout's
// fields, then the 50 contacts cell for cell as the file holds them.
TEST_F(SampleRunScripts, ContactsSavedAsAWorkbookHoldTheFoundSet) {
    ASSERT_EQ(Play("excel.txt"), 0);
    for (const char* name : {"build/contacts.xlsx", "build/contacts-export.xlsx"}) {
        const WorkbookReader::Workbook book = WorkbookReader::Read(mFiles.Append(name));
        ASSERT_TRUE(book.read) << name;
        EXPECT_EQ(book.sheetName, "Sheet1");
        ASSERT_EQ(book.rows.size(), 51u) << name;
        const std::vector<WorkbookReader::Cell>& header = book.rows[0];
        for (size_t column = 0; column < header.size(); ++column) {
            const Quarn::unistring field = Quarn::unistring::FromUTF8(header[column].text);
            // The form's portal fields hold the first related call's values:
            // Ada's first call is her first.
            if (field == u"Note") {
                EXPECT_EQ(column < book.rows[1].size() ? book.rows[1][column].text : "",
                          "Asked for the spring catalogue")
                    << name;
            }
            // A picture's cell holds its file's name (the sample's PNGs keep none).
            if (field == u"Called On" || field == u"Note" || field == u"Photo") continue;
            for (uint64_t offset = 1; offset <= 50; ++offset) {
                const std::vector<WorkbookReader::Cell>& row = book.rows[offset];
                // A repeating field's cell holds its repetitions one a line; the first is compared.
                std::string cell = column < row.size() ? row[column].text : std::string();
                EXPECT_EQ(cell.find("_x"), std::string::npos) << name << " " << header[column].text;
                cell = cell.substr(0, cell.find('\n'));
                const std::string value = ContactText(Copy(), field.c_str(), offset).ToUTF8();
                if (column < row.size() && row[column].number && !row[column].date) {
                    EXPECT_DOUBLE_EQ(std::stod(cell), std::stod(value)) << name << " " << header[column].text;
                } else if (!(column < row.size() && row[column].date)) {
                    EXPECT_EQ(cell, value) << name << " " << header[column].text << " " << offset;
                }
            }
        }
    }
    // Debian's reader (scripts/deps.sh installs xlsx2csv) gets the same sheet:
    // the layout's field names, then each contact's values as the file holds
    // them, numbers as numbers and dates in their own form.
    const std::string csv = CommandOutput("xlsx2csv '" + mFiles.Append("build/contacts.xlsx") + "' 2>&1");
    const std::vector<std::vector<std::string>> rows = CommaRows(csv);
    ASSERT_EQ(rows.size(), 51u) << csv.substr(0, 500);
    ASSERT_FALSE(rows[0].empty());
    EXPECT_EQ(rows[0][0], "First Name");
    for (size_t column = 0; column < rows[0].size(); ++column) {
        const Quarn::unistring field = Quarn::unistring::FromUTF8(rows[0][column]);
        if (field == u"Note") { EXPECT_EQ(rows[1][column], "Asked for the spring catalogue"); }
        if (field == u"Called On" || field == u"Note" || field == u"Photo") continue;
        for (uint64_t offset = 1; offset <= 50; ++offset) {
            ASSERT_EQ(rows[offset].size(), rows[0].size()) << offset;
            // Repetitions come one a line, as the spreadsheet's own line
            // feed: no escaped separator reaches the reader.
            std::string cell = rows[offset][column];
            EXPECT_EQ(cell.find("_x"), std::string::npos) << rows[0][column] << " " << offset;
            cell = cell.substr(0, cell.find('\n'));
            EXPECT_EQ(cell, ContactText(Copy(), field.c_str(), offset).ToUTF8()) << rows[0][column] << " " << offset;
        }
    }
}

// The save dialog's Options... button set the workbook's worksheet and left
// the field names out; the dialog, still up, then saved the current record alone.
TEST_F(SampleRunScripts, TheWorkbookTakesTheOptionsSetFromItsSaveDialog) {
    ASSERT_EQ(Play("excel-options.txt"), 0);
    const WorkbookReader::Workbook book = WorkbookReader::Read(mFiles.Append("build/contact-one.xlsx"));
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheetName, "Contacts");
    ASSERT_EQ(book.rows.size(), 1u);
    ASSERT_FALSE(book.rows[0].empty());
    EXPECT_EQ(book.rows[0][0].text, ContactText(Copy(), u"First Name").ToUTF8());
}

// Typing reaches the field as text (ë too), the wheel and Page Down scroll the
// list, and a drag of the border resizes the window, its rows following. (The
// sample's layouts have no size trigger; the frame's tests run one.)
TEST_F(SampleRunScripts, EditsScrollingAndABorderDragRedrawWhatChanged) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("refresh.txt"), 0);
    EXPECT_EQ(ContactText(Copy(), u"First Name"), u"AdaZo\u00EB");
    ASSERT_EQ(sMoments.size(), 5u);
    EXPECT_EQ(sMoments[1].layout, u"Contact List");
    EXPECT_GT(sMoments[2].scrollY, sMoments[1].scrollY) << "the wheel and Page Down show later rows";
    EXPECT_GT(sMoments[3].scrollY, 0);
    EXPECT_EQ(sMoments[4].scrollY, 0) << "the thumb dragged to the top";

    const IImage::Ptr edited = Picture("refresh-1-edited.png");
    const IImage::Ptr scrolled = Picture("refresh-3-scrolled.png");
    const IImage::Ptr resized = Picture("refresh-4-resized.png");
    ASSERT_TRUE(edited && scrolled && resized);
    // "AdaZoë" reaches further than "Ada"; Last Name shows its text being edited.
    EXPECT_GT(InkIn(*edited, 180, 230, 82, 98), 0);
    EXPECT_GT(InkIn(*edited, 141, 220, kLastNameTop, kLastNameBottom), 0);
    EXPECT_EQ(resized->GetWidth(), 900);
    EXPECT_EQ(resized->GetHeight(), 400);
    // Rows down to the window's new bottom: the last one ends where the
    // 30-high band under the rows begins, which reaches down to the
    // horizontal scroll bar along the picture's foot.
    EXPECT_GT(InkIn(*resized, 22, 300, 318, 353), 0);
    // The band holds the footer's text at its left and nothing of a row.
    EXPECT_GT(InkIn(*resized, 22, 220, 354, 383), 0) << "the footer's text";
    EXPECT_EQ(InkIn(*resized, 230, 300, 354, 383), 0) << "the band under the rows";
    // At the top again, rows where the list begins, built once the thumb was let go.
    const IImage::Ptr top = Picture("refresh-5-top.png");
    ASSERT_TRUE(top);
    EXPECT_GT(InkIn(*top, 22, 300, 330, 395), 0);
}

// The context-menu key opens the menu of the field last clicked, and its
// Paste centres the copy on that click, however many runs came before.
TEST_F(SampleRunScripts, TheContextMenuKeyOpensTheClickedFieldsMenuWhosePasteCentresTheCopyOnTheClick) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("context-key.txt"), 0);
    ASSERT_EQ(sMoments.size(), 3u);
    EXPECT_EQ(sMoments[0].selectedFields, std::vector<Quarn::unistring>{u"Last Name"});
    EXPECT_EQ(sMoments[1].layoutObjects, sMoments[0].layoutObjects + 1) << "Paste added the copy";
    EXPECT_EQ(sMoments[2].layoutObjects, sMoments[0].layoutObjects) << "and Ctrl+Z took it away";
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    const auto menu = std::ranges::find_if(transcript, [](const Testing::TranscriptEntry& entry) {
        return entry.shown.kind == Testing::ShownKind::kPopupMenu;
    });
    ASSERT_NE(menu, transcript.end());
    EXPECT_NE(menu->shown.text.find(u"Cu&t"), std::u16string::npos) << "the field's own menu";
    EXPECT_EQ(menu->answer.choice, u"Paste");
    EXPECT_FALSE(menu->byDefault);

    // The click was on Last Name; the copy, selected, is centred on it.
    const Quarn::CoordPoint click = sMoments[0].lastClick;
    ASSERT_EQ(sMoments[0].lastNameBounds.size(), 1u);
    EXPECT_TRUE(sMoments[0].lastNameBounds[0].Contains(click));
    ASSERT_EQ(sMoments[1].selectedBounds.size(), 1u);
    const Quarn::CoordRect copy = sMoments[1].selectedBounds[0];
    EXPECT_EQ(copy.width, 260);
    EXPECT_NEAR(double(copy.x) + double(copy.width) / 2, double(click.x), 1.0);
    EXPECT_NEAR(double(copy.y) + double(copy.height) / 2, double(click.y), 1.0);

    const IImage::Ptr copied = Picture("context-key-1.png"), pasted = Picture("context-key-2.png"),
                      undone = Picture("context-key-3.png");
    ASSERT_TRUE(copied && pasted && undone);
    // The copy's text reaches beyond the end of Last Name's own, in the pasted picture only.
    const auto beyondTheText = [](const IImage& image) { return InkIn(image, 210, 234, kLastNameTop, kLastNameBottom); };
    EXPECT_EQ(beyondTheText(*copied), 0);
    EXPECT_GT(beyondTheText(*pasted), 20);
    EXPECT_EQ(beyondTheText(*undone), 0);
}

// The Contact List printed from File/Print... into a file the save dialog
// named, and again by the script's dialog-free Print step into the PDF
// printer's folder: Letter pages turned to landscape, as the sample's page
// format says, with the header's labels, the contacts and the page's footer
// band, as poppler reads them.
TEST_F(SampleRunScripts, PrintingTheContactListMakesPdfPagesOfItsRecords) {
    const std::string printed = Win::RegistryStore::Get().GetFolder() + "/printed";
    std::error_code ec;
    std::filesystem::remove_all(printed, ec);
    ASSERT_EQ(Play("print.txt"), 0);
    const std::string pdf = mFiles.Append("build/contact-list.pdf");
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       792 x 612 pts"), std::string::npos) << info;
    const std::string first = CommandOutput("pdftotext -layout -f 1 -l 1 '" + pdf + "' - 2>&1");
    for (const char* text : {"Last Name", "First Name", "Company", "Quillfeather", "Oakhollow", "Sample contacts"})
        EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;
    // The footer closes every page, below the page's last contact.
    const std::string third = CommandOutput("pdftotext -layout -f 3 -l 3 '" + pdf + "' - 2>&1");
    EXPECT_NE(third.find("Last Name"), std::string::npos) << third;
    EXPECT_GT(first.find("Sample contacts"), first.find("Oakhollow")) << first;
    EXPECT_NE(third.find("Sample contacts"), std::string::npos) << third;
    EXPECT_GT(third.find("Sample contacts"), third.find("Last Name")) << third;

    std::vector<std::filesystem::path> scripted;
    for (const auto& entry : std::filesystem::directory_iterator(printed, ec))
        if (entry.path().extension() == ".pdf") scripted.push_back(entry.path());
    ASSERT_EQ(scripted.size(), 1u);
    EXPECT_NE(CommandOutput("pdfinfo '" + scripted[0].string() + "' 2>&1").find("Pages:           4"), std::string::npos);
}

// Insert/Picture... and Insert/File... into Photo through the chooser: after
// the program's end the file holds the TIFF with its JPEG rendering and
// dimensions in the first contact, and the notes compressed in the second.
TEST_F(SampleRunScripts, InsertedPictureAndFileAreStoredAsTheirStreams) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path pictures = std::filesystem::path(runs ? runs : "samples/runs") / "../pictures";
    std::filesystem::create_directories(mFiles.Append("samples/pictures"));
    for (const char* name : {"portrait.tif", "notes.txt"})
        std::filesystem::copy_file(pictures / name, mFiles.Append(std::string("samples/pictures/") + name));
    (void)Win::TakeShellRequests();
    ASSERT_EQ(Play("container-insert.txt"), 0);
    // The double click on the fourth contact's reference asked the shell to open the file, once.
    const std::vector<Win::ShellRequest> opened = Win::TakeShellRequests();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].verb, u"open");
    EXPECT_TRUE(std::filesystem::equivalent(Quarn::ToUTF8(opened[0].file), mFiles.Append("samples/pictures/notes.txt")))
        << Quarn::ToUTF8(opened[0].file);
    const Quarn::DBData reference = ContactData(Copy(), u"Photo", 4);
    EXPECT_EQ(reference.GetDataType(), Quarn::DBData::kTypeText) << "a reference, not the file";

    const Quarn::DBData photo = ContactData(Copy(), u"Photo", 1);
    const Quarn::DBBinaryData streams = Quarn::DBBinaryData::FromValue(photo);
    ASSERT_EQ(streams.CountStreams(), 2);
    EXPECT_EQ(streams.GetStream(0).type, Quarn::StreamTypes::kType_TIFF);
    const std::string tiff = FileBytes(mFiles.Append("samples/pictures/portrait.tif"));
    EXPECT_EQ(streams.GetStream(0).bytes, std::vector<uint8_t>(tiff.begin(), tiff.end()));
    EXPECT_EQ(streams.GetStream(1).type, Quarn::QuadChar::kType_JPEG);
    EXPECT_EQ(streams.GetDimensions().width, 48);
    EXPECT_EQ(streams.GetFileName(), u"image:portrait.tif");

    const Quarn::DBData notes = ContactData(Copy(), u"Photo", 2);
    const Quarn::DBBinaryData notesStreams = Quarn::DBBinaryData::FromValue(notes);
    ASSERT_EQ(notesStreams.CountStreams(), 1);
    // One compressed stream; its file name makes the stored form the streamed one.
    EXPECT_EQ(notesStreams.GetStream(0).type, Quarn::QuadChar::kType_ZLIB);
    std::vector<uint8_t> text;
    ASSERT_FALSE(notesStreams.GetFileContents(text).IsError());
    const std::string expected = FileBytes(mFiles.Append("samples/pictures/notes.txt"));
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
    EXPECT_NE(Picture("container-picture.png"), nullptr);
}

namespace {

// The label of the form's tab panel in front as each picture was written.
std::vector<std::u16string> sFrontPanels;

bool WritePictureNotingTheFrontPanel(void* window, const std::string& path, std::string& error) {
    std::u16string front;
    if (auto* model = dynamic_cast<OVDocWindow*>(GetFrontWindowModel()); model && model->GetLayout()) {
        const Quarn::LayoutObjectStore& store = model->GetLayout()->GetObjectStore();
        for (const auto& object : store)
            if (const auto* panel = dynamic_cast<const Quarn::TabLayoutObject::Panel*>(object.get());
                panel && panel->IsActivePanel(store))
                front = panel->GetLabel();
    }
    sFrontPanels.push_back(front);
    return WriteFrontWindowPicture(window, path, error);
}

} // namespace

// containers.txt: the first contact's portrait in Photo and the footer's
// graphic; the third contact's 1600 x 1200 camera photo shown reduced from its
// own thumbnail, so that no picture as large is ever decoded in the run; the
// sixth contact's empty Photo given the sample's GIF stamp by Insert Picture,
// shown at once, before the record is saved; a click on the tab control's
// "Web" tab, and the first contact's website on the panel brought in front.
TEST_F(SampleRunScripts, ContainersShowPortraitStampThumbnailAnInsertedGifAndTheWebTab) {
    std::filesystem::create_directories(mFiles.Append("samples/contacts/images"));
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path images =
        std::filesystem::path(runs ? runs : "samples/runs") / "../contacts/images/orvel-stamp.gif";
    std::filesystem::copy_file(images, mFiles.Append("samples/contacts/images/orvel-stamp.gif"));
    sFrontPanels.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheFrontPanel);
    const PictureCodecs::DecodeStatistics before = PictureCodecs::GetDecodeStatistics();
    ASSERT_EQ(Play("containers.txt"), 0);
    const PictureCodecs::DecodeStatistics after = PictureCodecs::GetDecodeStatistics();
    EXPECT_LT(after.pixels - before.pixels, uint64_t(1600) * 1200) << "the photo itself was decoded";

    const auto near = [](uint32_t pixel, uint32_t rgb, int tolerance) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
        return true;
    };
    struct Point {
        const char* picture;
        const char* what;
        int x, y;
        uint32_t rgb;
        int tolerance;
    };
    // Photo is 160 square at the window's right (1206,110); the footer's
    // graphic, the 120 by 36 stamp (orange with blue squares), at (240,562).
    const Point kPoints[] = {
        {"containers-1.png", "the portrait's ground", 1276, 180, 0x466EA0, 4},
        {"containers-1.png", "the portrait's disc", 1286, 188, 0x96BEF0, 4},
        {"containers-1.png", "the footer's stamp", 245, 567, 0xF2A541, 4},
        {"containers-1.png", "a square of the footer's stamp", 260, 580, 0x2B4F7A, 4},
        {"containers-3.png", "the photo's sky, reduced", 1230, 150, 0x7AA6E5, 24},
        {"containers-3.png", "the photo's hills, reduced", 1230, 244, 0x4A7C40, 40},
        {"containers-3.png", "the field above the reduced photo", 1286, 120, 0xFFFFFF, 4},
        {"containers-6.png", "the inserted stamp, centred in Photo", 1230, 176, 0xF2A541, 4},
        {"containers-6.png", "a square of the inserted stamp", 1245, 189, 0x2B4F7A, 4},
        {"containers-6.png", "Photo above the stamp", 1286, 160, 0xFFFFFF, 4},
        {"containers-6.png", "the footer's stamp, on every record", 300, 570, 0x2B4F7A, 4},
    };
    std::map<std::string, IImage::Ptr> pictures;
    for (const Point& p : kPoints) {
        IImage::Ptr& picture = pictures[p.picture];
        if (!picture) picture = Picture(p.picture);
        ASSERT_TRUE(picture) << p.picture;
        EXPECT_TRUE(near(picture->GetPixel(p.x, p.y), p.rgb, p.tolerance))
            << p.picture << ", " << p.what << ": " << std::hex << (picture->GetPixel(p.x, p.y) & 0xFFFFFF);
    }

    // The tab control (20,488, 420 by 70, below the calls): "Notes" in front
    // until the click on "Web", whose tab, behind, is shaded to 92 % of its
    // white; in front the "Web" panel shows the website (its field from x 110)
    // and hides the notes.
    EXPECT_EQ(sFrontPanels, (std::vector<std::u16string>{u"Notes", u"Notes", u"Notes", u"Web", u"Web"}));
    const IImage::Ptr notes = pictures["containers-1.png"];
    const IImage::Ptr webBehind = pictures["containers-6.png"];
    const IImage::Ptr web = Picture("containers-web.png");
    const IImage::Ptr website = Picture("containers-web-1.png");
    ASSERT_TRUE(web && website);
    const auto grey = [](uint32_t pixel) { return int((pixel >> 8) & 0xFF); };
    const auto white = [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; };
    // Inside the "Web" tab, clear of its border, corners and text.
    constexpr int kWebTabX = 90, kWebTabY = 502;
    EXPECT_NEAR(grey(webBehind->GetPixel(kWebTabX, kWebTabY)), 235, 2) << "92 % of white behind";
    EXPECT_TRUE(white(web->GetPixel(kWebTabX, kWebTabY))) << "its own white in front";
    EXPECT_TRUE(white(web->GetPixel(300, 548))) << "the Web panel's body";
    EXPECT_GT(InkIn(*notes, 30, 105, 517, 531), 0) << "the notes";
    EXPECT_EQ(InkIn(*website, 30, 105, 517, 535), 0) << "no notes behind the Web panel";
    EXPECT_GT(InkIn(*website, 112, 430, 517, 533), 0) << "the website";

    const Quarn::DBBinaryData stamp = Quarn::DBBinaryData::FromValue(ContactData(Copy(), u"Photo", 6));
    ASSERT_GE(stamp.CountStreams(), 1);
    EXPECT_EQ(stamp.GetStream(0).type, Quarn::QuadChar::kType_GIFf);
    EXPECT_EQ(stamp.GetFileName(), u"image:orvel-stamp.gif");
}

namespace {

// View > Preview Mode on the Contact List, in a window tall enough for the
// sheet, shows page 1 as the printed page: grey around the paper, the paper's
// light grey margin, the printable area edged with a dashed line, the header
// in its theme's blue with its labels, a row of each contact and the footer's
// band; Go to Record... with a page beyond the end shows the last page, whose
// rows end before the footer.
TEST_F(SampleRunScripts, PreviewShowsThePaperAndItsPagesFirstAndLast) {
    sMoments.clear();
    Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
    ASSERT_EQ(Play("preview.txt"), 0);
    ASSERT_EQ(sMoments.size(), 3u);
    const PictureMoment& firstPage = sMoments[0];
    const PictureMoment& lastPage = sMoments[2];
    const IImage::Ptr first = Picture("preview-1.png");
    const IImage::Ptr last = Picture("preview-last.png");
    ASSERT_TRUE(first);
    ASSERT_TRUE(last);
    ASSERT_GE(first->GetHeight(), 900) << "the whole sheet shows";

    // The page's own text: the header's labels on every page, the first
    // contacts on page 1, the last contact on the last page only.
    const auto drawn = [](const PictureMoment& moment, std::u16string_view text) {
        return std::ranges::find(moment.pageText, text) != moment.pageText.end();
    };
    for (const PictureMoment* page : {&firstPage, &lastPage}) {
        EXPECT_EQ(page->mode, Quarn::DataEntryView::kPreviewMode);
        for (std::u16string_view label : {u"Last Name", u"First Name", u"Company", u"City"})
            EXPECT_TRUE(drawn(*page, label)) << Quarn::unistring(label).ToUTF8();
    }
    const std::vector<Quarn::unistring>& names = firstPage.lastNames;
    ASSERT_GT(names.size(), 30u);
    for (size_t row = 0; row < 3; ++row) {
        EXPECT_TRUE(drawn(firstPage, names[row])) << names[row].ToUTF8();
        EXPECT_FALSE(drawn(lastPage, names[row])) << names[row].ToUTF8();
    }
    EXPECT_TRUE(drawn(lastPage, names.back()));
    EXPECT_FALSE(drawn(firstPage, names.back()));

    const auto near = [](uint32_t pixel, uint32_t rgb, int tolerance) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
        return true;
    };
    const auto blueness = [](uint32_t pixel) { return int(pixel & 0xFF) - int((pixel >> 16) & 0xFF); };
    // The sheet is 792 by 612 (Letter turned) from the window's corner, the
    // printable area 720 by 540 within half-inch margins; the footer is its
    // last 30, below 15 rows.
    for (const IImage* page : {first.get(), last.get()}) {
        EXPECT_TRUE(near(page->GetPixel(900, 300), 0xBFBFBF, 4)) << "grey beside the paper";
        EXPECT_TRUE(near(page->GetPixel(300, 850), 0xBFBFBF, 4)) << "grey below the paper";
        EXPECT_TRUE(near(page->GetPixel(10, 300), 0xEFEFEF, 4)) << "the paper's margin";
        EXPECT_TRUE(near(page->GetPixel(300, 595), 0xEFEFEF, 4)) << "the paper's bottom margin";
        EXPECT_GT(blueness(page->GetPixel(300, 45)), 40) << "the header";
        // Rows alternate two light blues, both bluer than white.
        EXPECT_GT(blueness(page->GetPixel(181, 100)), 4) << "the first row, between its first two fields";
        EXPECT_TRUE(near(page->GetPixel(300, 560), 0xDCE5F0, 4)) << "the footer";
        // The printable area's edges: one dash in three pixels.
        int dashes = 0, gaps = 0;
        for (int y = 300; y < 330; ++y)
            (near(page->GetPixel(35, y), 0x7F7F7F, 48) ? dashes : gaps) += 1;
        EXPECT_EQ(dashes, 10) << "the left edge";
        EXPECT_EQ(gaps, 20) << "the left edge";
        EXPECT_GT(InkIn(*page, 56, 130, 55, 70), 40) << "the first label's text";
    }
    EXPECT_GT(InkIn(*first, 58, 170, 92, 106), 40) << "the first contact's text";
    EXPECT_GT(blueness(first->GetPixel(181, 431)), 8) << "page 1 is full of rows: the twelfth";
    EXPECT_TRUE(near(last->GetPixel(181, 431), 0xFFFFFF, 2)) << "the last page's rows end earlier";
}

// Into New Table on the sample's records file: a table named from the file,
// its fields named from the first row, the 50 records; its layout shows the
// button, whose script deletes the records and imports the file again, so
// each record is there once after the click.
TEST_F(SampleRunScripts, IntoNewTableMakesATableAndAButtonThatImportsItAgain) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    std::filesystem::create_directories(mFiles.Append("samples/contacts"));
    std::filesystem::copy_file(std::filesystem::path(runs ? runs : "samples/runs") / "../contacts/records.csv",
                               mFiles.Append("samples/contacts/records.csv"));
    ASSERT_EQ(Play("auto-import.txt"), 0);
    size_t asked = 0, summed = 0;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript()) {
        asked += entry.shown.kind == Testing::ShownKind::kDialog && entry.shown.id == 1528;
        summed += entry.shown.kind == Testing::ShownKind::kDialog && entry.shown.id == 4120;
    }
    EXPECT_EQ(asked, 1u) << "the automatic import dialog";
    EXPECT_EQ(summed, 1u) << "the import's summary; the script's import shows none";
    for (const char16_t* field : {u"First Name", u"Last Name", u"City"})
        for (uint64_t offset : {1u, 25u, 50u})
            EXPECT_EQ(TableText(Copy(), u"records", field, offset), ContactText(Copy(), field, offset))
                << Quarn::unistring(field).ToUTF8() << " " << offset;
    EXPECT_EQ(TableText(Copy(), u"records", u"First Name", 51), u"<no record>");
    // A column whose name a field may not hold is matched again by the name its field was given.
    EXPECT_EQ(TableText(Copy(), u"records", u"Other Phones_2_", 1), u"555-0301");
    // The button's label in the header of the new layout.
    const IImage::Ptr made = Picture("auto-import.png");
    ASSERT_NE(made, nullptr);
    EXPECT_GT(InkIn(*made, 16, 90, 5, 28), 40) << "the button";
}

} // namespace
