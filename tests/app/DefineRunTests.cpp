// A value list defined and used as a user does it (samples/runs/define.txt):
// Manage Value Lists makes "Regions" with two custom values, Category's
// validation holds it to that list, and "East" typed into it is refused
// until North is typed instead. A looked-up value defined and filled
// (samples/runs/lookup.txt). A constant and a serial number set in Field
// Options and entered into two new records (samples/runs/auto-enter.txt).
// Validation alerts met while typing (samples/runs/validation.txt). The run's
// copy of the file and the pictures are read.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Quarn;

class DefineRun : public SampleRunFixture {
protected:
    /// The run's copy of the sample, opened in the session; none when it does not open.
    RefCountedObjPtr<DBFileUser> OpenCopy(OVSession& session) {
        DBError error;
        RefCountedObjPtr<DBFileUser> opened;
        session.OpenFileUser(error, opened, UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
        if (error.IsError()) return {};
        return opened;
    }
};

bool IsWhite(uint32_t pixel) {
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}
bool IsDark(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 110 && ((pixel >> 8) & 0xFF) < 110 && (pixel & 0xFF) < 110;
}
int WhiteRun(const IImage& image, int x, int y, int dx, int dy) {
    int run = 0;
    while (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && IsWhite(image.GetPixel(x, y))) {
        ++run;
        x += dx;
        y += dy;
    }
    return run;
}

// The rows of text in the name column of the dialog's list: its top left is
// the first white pixel that starts a white run 400 wide and, beside its
// left edge, one 150 deep (the form's fields behind are thinner and cut
// short by the dialog); bands of rows holding dark pixels are counted down
// to the list's bottom.
int ListTextRows(const IImage& image) {
    int left = -1, top = -1;
    for (int y = 1; y < image.GetHeight() && top < 0; ++y)
        for (int x = 1; x < image.GetWidth(); ++x)
            if (IsWhite(image.GetPixel(x, y)) && !IsWhite(image.GetPixel(x - 1, y)) &&
                !IsWhite(image.GetPixel(x, y - 1)) && WhiteRun(image, x, y, 1, 0) >= 400 &&
                WhiteRun(image, x + 1, y, 0, 1) >= 150) {
                left = x;
                top = y;
                break;
            }
    if (top < 0) return -1;
    const int bottom = top + WhiteRun(image, left + 1, top, 0, 1);
    int rows = 0;
    bool inRow = false;
    for (int y = top; y < bottom; ++y) {
        bool dark = false;
        for (int x = left + 2; x < left + 190 && !dark; ++x)
            dark = IsDark(image.GetPixel(x, y));
        if (dark && !inRow) ++rows;
        inRow = dark;
    }
    return rows;
}

TEST_F(DefineRun, TheListMadeHoldsCategoryToItsValuesAndTheManageDialogListsIt) {
    const std::string sample = PlaceSolution();
    const unistring category = ContactText(sample, u"Category");
    ASSERT_NE(category, u"North");

    ASSERT_EQ(Play("define.txt"), 0);
    // East was refused; North, typed over it, is kept.
    EXPECT_EQ(ContactText(Copy(), u"Category"), u"North");
    EXPECT_EQ(ContactText(Copy(), u"Category", 2), ContactText(sample, u"Category", 2));

    OVSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> opened;
    session.OpenFileUser(error, opened, UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError());
    DBFileUser& file = *opened;
    DBValueListCatalog& lists = file.GetValueListCatalog();
    const KTSerialKey<9> regions = lists.FindValueList(u"Regions");
    ASSERT_FALSE(regions == KUnknown);
    const DBValueList list(lists, regions);
    EXPECT_EQ(list.GetValueListType(), DBValueList::kCustomValues);
    EXPECT_EQ(list.GetCustomValues(), (std::vector<unistring>{u"North", u"South"}));
    EXPECT_EQ(lists.GetMemberCount(), 6u);

    KTSerialKey<9> contacts, categoryKey;
    ASSERT_TRUE(file.GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts));
    DBFieldCatalog* fields = file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(contacts));
    ASSERT_TRUE(fields && fields->GetKeyByName(u"Category", categoryKey));
    const DBField field(*fields, categoryKey);
    EXPECT_TRUE(field.HasValidationOptions(DBField::kValidValueList | DBField::kValidAllowOverride));
    EXPECT_EQ(field.GetValidValueListKey(), regions);

    // The dialog lists the sample's five lists and Regions under them.
    const IImage::Ptr picture = Picture("define-valuelists.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(ListTextRows(*picture), 6);
    ASSERT_TRUE(Picture("define-refused.png"));
}

// Whether two rows of a column of the table's picture show the same pixels:
// the same text in the same cell style.
bool SameCells(const IImage& image, int left, int right, int rowA, int rowB, int top, int pitch) {
    for (int dy = 2; dy < pitch - 2; ++dy)
        for (int x = left; x < right; ++x)
            if (image.GetPixel(x, top + rowA * pitch + dy) != image.GetPixel(x, top + rowB * pitch + dy)) return false;
    return true;
}

TEST_F(DefineRun, ALookedUpValueIsDefinedAndEveryRowShowsWhatRelookupWrote) {
    const std::string sample = PlaceSolution();
    ASSERT_EQ(Play("lookup.txt"), 0);
    // The first contacts have calls; the fourth has none.
    EXPECT_EQ(ContactText(Copy(), u"Company", 1), u"Asked for the spring catalogue");
    EXPECT_EQ(ContactText(Copy(), u"Company", 2), u"Timber samples");
    EXPECT_EQ(ContactText(Copy(), u"Company", 4), u"(no calls)");
    EXPECT_EQ(ContactText(Copy(), u"Company", 50), u"(no calls)");

    OVSession session;
    const RefCountedObjPtr<DBFileUser> opened = OpenCopy(session);
    ASSERT_TRUE(opened);
    DBFileUser& file = *opened;
    KTSerialKey<9> contacts, calls, company, note;
    DBTableAliasCatalog& aliases = file.GetTableAliasCatalog();
    ASSERT_TRUE(aliases.GetKeyByName(u"Contacts", contacts) && aliases.GetKeyByName(u"Calls", calls));
    DBFieldCatalog* fields = file.GetFieldCatalog(aliases.GetBaseTableKey(contacts));
    ASSERT_TRUE(fields && fields->GetKeyByName(u"Company", company));
    ASSERT_TRUE(file.GetFieldCatalog(aliases.GetBaseTableKey(calls))->GetKeyByName(u"Note", note));
    const DBField field(*fields, company);
    EXPECT_TRUE(field.HasAnyOfOptions(DBField::kOptionLookup));
    DBField::LookupDef lookup;
    ASSERT_TRUE(field.GetLookupDef(lookup));
    EXPECT_EQ(lookup.context, contacts);
    EXPECT_EQ(lookup.source.GetTableAliasKey(), calls);
    EXPECT_EQ(lookup.source.GetFieldKey(), note);
    EXPECT_EQ(lookup.type, DBField::kLookupConstant);
    EXPECT_EQ(field.GetLookupConstant(), u"(no calls)");

    ASSERT_TRUE(Picture("lookup-dialog.png"));
    // Every row of the table shows the value written, not the one it had:
    // the rows without a call look alike, and unlike the first.
    const IImage::Ptr table = Picture("lookup-relooked.png");
    ASSERT_TRUE(table);
    // Rows of the table start below its header at y = 20, one every 20 pixels;
    // Company spans x = 543 to 801.
    constexpr int kLeft = 550, kRight = 790, kTop = 20, kPitch = 20;
    EXPECT_TRUE(SameCells(*table, kLeft, kRight, 3, 4, kTop, kPitch));
    EXPECT_TRUE(SameCells(*table, kLeft, kRight, 3, 20, kTop, kPitch));
    EXPECT_FALSE(SameCells(*table, kLeft, kRight, 0, 3, kTop, kPitch));
}

TEST_F(DefineRun, NewRecordsTakeTheConstantAndTheSerialNumbersSetInFieldOptions) {
    const std::string sample = PlaceSolution();
    ASSERT_EQ(Play("auto-enter.txt"), 0);
    // The sample's fifty contacts keep what they had; the two new ones come after them.
    const struct {
        uint64_t row;
        const char16_t* firstName;
        const char16_t* company;
        const char16_t* phone;
    } rows[] = {{50, u"Ysolde", u"Lumenforge Works", u"555-0150"},
                {51, u"", u"ACME", u"555-0151"},
                {52, u"Wren", u"ACME", u"555-0152"}};
    for (const auto& row : rows) {
        EXPECT_EQ(ContactText(Copy(), u"First Name", row.row), row.firstName) << row.row;
        EXPECT_EQ(ContactText(Copy(), u"Company", row.row), row.company) << row.row;
        EXPECT_EQ(ContactText(Copy(), u"Phone", row.row), row.phone) << row.row;
    }

    OVSession session;
    const RefCountedObjPtr<DBFileUser> opened = OpenCopy(session);
    ASSERT_TRUE(opened);
    KTSerialKey<9> contacts, phone;
    DBTableAliasCatalog& aliases = opened->GetTableAliasCatalog();
    ASSERT_TRUE(aliases.GetKeyByName(u"Contacts", contacts));
    DBFieldCatalog* fields = opened->GetFieldCatalog(aliases.GetBaseTableKey(contacts));
    ASSERT_TRUE(fields && fields->GetKeyByName(u"Phone", phone));
    const DBField serial(*fields, phone);
    EXPECT_TRUE(serial.HasAnyOfOptions(DBField::kOptionSerialOnCreate));
    EXPECT_EQ(serial.GetNextSerialValue(), u"555-0153");
    ASSERT_TRUE(Picture("auto-enter.png"));
}

// samples/runs/validation.txt: a maximum length the user overrides after
// editing on, a not-empty rule without overriding whose own message
// refuses an emptied Phone until a number is typed, and a unique Phone
// checked always that keeps Duplicate Record from making a copy.
TEST_F(DefineRun, ValidationAlertsKeepTheLongCompanyAndRefuseTheEmptyPhone) {
    const std::string sample = PlaceSolution();
    ASSERT_EQ(Play("validation.txt"), 0);
    std::vector<std::pair<int, unistring>> alerts;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.shown.kind == Testing::ShownKind::kAlert)
            alerts.emplace_back(entry.shown.id, entry.shown.text);
    const unistring tooLong =
        u"The field \"Company\" takes at most 10 characters; \"Lumenforge Works Ltd\" has 20.";
    EXPECT_EQ(alerts,
              (std::vector<std::pair<int, unistring>>{{2507, tooLong},
                                                      {2507, tooLong},
                                                      {2509, u"Every contact needs a phone number."},
                                                      {10000, u"Every contact needs a phone number."}}));
    EXPECT_EQ(ContactText(Copy(), u"Company"), u"Lumenforge Works Ltd");
    EXPECT_EQ(ContactText(Copy(), u"Phone"), u"555-0199");
    EXPECT_EQ(ContactText(Copy(), u"Company", 2), ContactText(sample, u"Company", 2));
    ASSERT_TRUE(Picture("validation-too-long.png"));
    ASSERT_TRUE(Picture("validation-refused.png"));
}

} // namespace
