// samples/runs/index-triggers.txt: a City taken from the field's index, and a
// window event's script set on the Script Triggers page of File Options.
#include "AppFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Stored {
    std::vector<Quarn::OVFileUser::FileTrigger> triggers;
    std::vector<Quarn::unistring> cities;
};

/// What the run left in its copy of the sample: the window triggers, and the
/// Cities the records hold, as the field's index lists them.
Stored ReadCopy(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    Stored stored;
    Quarn::KTSerialKey<9> layoutKey, cityKey;
    if (file && file->GetLayoutCatalog().GetKeyByName(u"Contacts", layoutKey)) {
        stored.triggers = file->GetWindowTriggers();
        auto layout = std::make_unique<Quarn::OVLayout>(file->GetLayoutCatalog(), layoutKey);
        if (!layout->Open().IsError()) {
            const Quarn::KTSerialKey<9> occurrence = layout->GetTableAliasKey();
            Quarn::DBFieldCatalog* fields = Quarn::DBFieldSpec(occurrence, cityKey).GetFieldCatalog(*file);
            if (fields && fields->GetKeyByName(u"City", cityKey)) {
                EXPECT_FALSE(
                    file->GetIndexValues(Quarn::DBFieldSpec(occurrence, cityKey), false, "", stored.cities)
                        .IsError());
            }
        }
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return stored;
}

/// Text is drawn in near black.
bool IsInk(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
}

int InkIn(const IImage& image, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += IsInk(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

/// The chosen row's pale blue.
int ChosenIn(const IImage& image, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = image.GetPixel(x, y);
            const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF), blue = int(p & 0xFF);
            count += std::abs(red - 0xCC) <= 2 && std::abs(green - 0xD9) <= 2 && std::abs(blue - 0xF2) <= 2
                         ? 1
                         : 0;
        }
    return count;
}

using IndexTriggersRun = SampleRunFixture;

TEST_F(IndexTriggersRun, AValueFromTheIndexAndAWindowTriggerKeptInTheFile) {
    ASSERT_EQ(Play("index-triggers.txt"), 0);

    // The file: Ada's Marrowby became Fairholm, and the first window event
    // runs a script with the page's parameter.
    const Stored stored = ReadCopy(Copy());
    EXPECT_EQ(ContactText(Copy(), u"City"), u"Fairholm");
    // The index lists each City once, in order; others still live in Marrowby.
    EXPECT_EQ(std::ranges::count(stored.cities, u"Fairholm"), 1);
    EXPECT_EQ(std::ranges::count(stored.cities, u"Marrowby"), 1);
    EXPECT_TRUE(std::ranges::is_sorted(stored.cities));
    ASSERT_EQ(stored.triggers.size(), 1u);
    EXPECT_EQ(stored.triggers[0].trigger.event, 201);
    EXPECT_EQ(stored.triggers[0].trigger.parameter, u"\"from the run\"");
    EXPECT_FALSE(stored.triggers[0].trigger.scriptName.empty());
    EXPECT_TRUE(stored.triggers[0].enabled);

    const IImage::Ptr field = Picture("index-triggers-field.png"), list = Picture("index-triggers-list.png"),
                      page = Picture("index-triggers-page.png");
    ASSERT_TRUE(field && list && page);
    // The City box (left of where the dialogs stand) shows the same word in
    // the field's picture as under the dialog, once the value was inserted;
    // under the dialog the field the click entered shows its caret too, one
    // column of its own.
    EXPECT_GT(InkIn(*field, 141, 540, 231, 249), 40);
    std::set<int> differing;
    for (int x = 141; x < 540; ++x)
        for (int y = 231; y < 249; ++y)
            if ((field->GetPixel(x, y) & 0xFFFFFF) != (list->GetPixel(x, y) & 0xFFFFFF)) differing.insert(x);
    EXPECT_LE(differing.size(), 1u) << "the word differs under the dialog";

    // The list of values (its box from 574 to 848 across, rows 16 high from
    // 78 down): a word on each of the seven rows the Cities make, the first
    // one chosen, nothing below them.
    for (int row = 0; row < 7; ++row)
        EXPECT_GT(InkIn(*list, 576, 700, 79 + 16 * row, 93 + 16 * row), 20) << row;
    EXPECT_EQ(InkIn(*list, 576, 700, 79 + 16 * 7, 265), 0);
    EXPECT_GT(ChosenIn(*list, 576, 846, 79, 93), 1000);

    // The triggers page: the first event's row names its script in the
    // description column (from 686 across); the other rows have none.
    EXPECT_GT(InkIn(*page, 686, 886, 105, 119), 40);
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(InkIn(*page, 686, 886, 105 + 18 * row, 119 + 18 * row), 0) << row;
}

} // namespace
