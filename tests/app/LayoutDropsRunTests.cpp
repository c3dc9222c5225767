// samples/runs/layout-drops.txt drops a picture file and a text from another
// program on the form in layout mode, pastes a copy of the text, moves it and
// pastes again, then drags a field with Ctrl from a second window's list to
// the form; the saved file is reopened on its own and the form's new objects
// read.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Quarn::LayoutObject;

struct SavedObject {
    int32_t type{0};
    Quarn::CoordRect bounds;
    std::u16string text;
};

/// The first layout's pictures, fields and texts of that text, as the file holds them.
std::vector<SavedObject> SavedDrops(const std::string& path, const std::u16string& text) {
    std::vector<SavedObject> objects;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return objects;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> key;
    if (file.GetLayoutCatalog().GetLayoutKey(1, key)) {
        Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
        if (!layout.Open().IsError())
            for (const auto& object : layout.GetObjectStore())
                if (object->GetType() == LayoutObject::kGraphicObject || object->GetType() == LayoutObject::kFieldObject ||
                    (object->GetType() == LayoutObject::kTextObject && object->GetText() == text))
                    objects.push_back({object->GetType(), object->GetBounds(), object->GetText()});
    }
    (void)session.CloseFileUser(error, opened.get());
    return objects;
}

using LayoutDropsRun = SampleRunFixture;

TEST_F(LayoutDropsRun, APictureFileAndATextDroppedFromAnotherProgramAndTheTextsPastesAreSaved) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path images = std::filesystem::path(runs ? runs : "samples/runs") / "../contacts/images";
    std::filesystem::create_directories(mFiles.Append("samples/contacts/images"));
    std::filesystem::copy_file(images / "ada-quillfeather.png", mFiles.Append("samples/contacts/images/ada-quillfeather.png"));
    ASSERT_EQ(Play("layout-drops.txt"), 0);
    for (const char* picture : {"drops-1.png", "drops-2.png"})
        EXPECT_TRUE(Picture(picture)) << picture;
    const std::vector<SavedObject> objects = SavedDrops(Copy(), u"Dropped from another program");
    std::vector<const SavedObject*> pictures, texts, fieldsAtLeft;
    for (const SavedObject& object : objects) {
        if (object.type == LayoutObject::kGraphicObject) pictures.push_back(&object);
        if (object.type == LayoutObject::kTextObject) texts.push_back(&object);
        // Among the labels, where the form has no field of its own.
        if (object.type == LayoutObject::kFieldObject && double(object.bounds.x) < 100 &&
            double(object.bounds.y) > 200 && double(object.bounds.y) < 300)
            fieldsAtLeft.push_back(&object);
    }
    // The picture the drop made, beside the form's own: the one in front.
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.back()->bounds.x, 300);
    EXPECT_GT(double(pictures.back()->bounds.width), 0.0);
    // The text dropped, its copy, and the copy pasted after the copy was moved.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->bounds.x, 60);
    const Quarn::CoordRect moved = texts[1]->bounds, last = texts[2]->bounds;
    EXPECT_EQ(double(last.x) - double(moved.x), 39);
    EXPECT_EQ(double(last.y) - double(moved.y), 29);
    // The list's Last Name field, dragged with Ctrl from the second window,
    // copied where it was let go on the form.
    EXPECT_EQ(fieldsAtLeft.size(), 1u);
}

} // namespace
