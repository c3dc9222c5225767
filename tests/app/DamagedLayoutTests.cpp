/*
 * Both tests plant a layout object that names itself as its parent and expect the damage to be
 * reported instead of the layout being shown. The damage is made in two steps: the engine commits
 * a valid parent key, then the stored bytes are rewritten directly in the main file. One test does
 * this in the file a running program has open, the other before the program starts. Alerts are
 * then counted from the scripted user's transcript.
 */
#include "AppFixture.h"

#include "app/OVAppSession.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"

#include <string>

namespace {

using Quarn::KTSerialKey;
using Quarn::LayoutObject;

size_t DamagedFileAlerts() {
    size_t n = 0;
    // An entry adds 1 only when it is an alert and its text holds the quoted file name, so other
    // alerts leave the count alone.
    for (const Testing::TranscriptEntry& e : Testing::ScriptedUser::GetTranscript())
        n += e.shown.kind == Testing::ShownKind::kAlert &&
             e.shown.text.find(u"\"Orvel Sample.ovp12\" is damaged") != std::u16string::npos;
    return n;
}

std::string StoredKey(const Quarn::KTAbstractKey& key) {
    // One byte more than GetLength() is taken, so the search and the replacement cover the key's
    // whole stored form.
    return {reinterpret_cast<const char*>(key.GetBytes()), key.GetLength() + 1u};
}

// Makes the layout's first text object its own parent, as a damaged file would
// have it: the engine stores another object as its parent, and the stored key
// is then overwritten with the object's own.
void MakeObjectItsOwnParent(Quarn::OVFileUser& file, const Quarn::KTAbstractKey& layoutKey) {
    Quarn::OVLayout layout(file.GetLayoutCatalog(), layoutKey);
    ASSERT_FALSE(layout.Open().IsError());
    const Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    ASSERT_GE(store.GetCount(), 2u);
    LayoutObject* object = store.GetAt(0);
    ASSERT_EQ(object->GetType(), LayoutObject::kTextObject);
    const KTSerialKey<9> own = object->GetKey(), other = store.GetAt(1)->GetKey();
    object->SetParentKey(other);
    ASSERT_FALSE(layout.Commit().IsError());

    // The path runs from the catalog's root through the layout and its items to the object's type
    // node, whose value holds the parent key.
    Quarn::KTKey<255> path(file.GetLayoutCatalog().GetRootKey());
    for (const Quarn::KTAbstractKey* key : std::initializer_list<const Quarn::KTAbstractKey*>{
             &Quarn::KItems, &layoutKey, &Quarn::KItems, &own, &Quarn::KType})
        path.Append(*key);
    Quarn::KTPosition root = file.GetMainFile()->GetRootPosition();
    std::vector<uint8_t> stored;
    ASSERT_EQ(root.Get(path, stored), 1);
    std::string bytes(stored.begin(), stored.end());
    const size_t at = bytes.find(StoredKey(other));
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(StoredKey(other), at + 1), std::string::npos) << "only the parent key names it";
    bytes.replace(at, StoredKey(other).size(), StoredKey(own));
    // This write bypasses the open OVLayout, whose object in memory still has the other parent.
    ASSERT_FALSE(root.Put(path, bytes.data(), uint32_t(bytes.size())).IsError());
}

} // namespace

TEST_F(AppFixture, ALayoutWhoseObjectIsItsOwnParentIsReportedDamagedAndNotShown) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    ASSERT_NE(front, nullptr);
    auto& file = static_cast<Quarn::OVFileUser&>(front->GetFileUser());
    const std::vector<KTSerialKey<9>> layouts = file.GetLayoutCatalog().GetLayoutKeys();
    ASSERT_EQ(layouts.size(), 10u);
    // The window shows layouts[0], so damaging the second leaves the current layout intact.
    MakeObjectItsOwnParent(file, layouts[1]);

    EXPECT_EQ(mApp->GetSession()->OpenWindow(file, nullptr, nullptr, nullptr, false, true, layouts[1], 0),
              nullptr);
    // Counted before GotoLayout, which is checked by its returned error alone.
    EXPECT_EQ(DamagedFileAlerts(), 1u);
    EXPECT_EQ(front->GotoLayout(layouts[1]), Quarn::DBError::kFileDamaged);
    EXPECT_EQ(GetFrontWindowModel(), front);
    EXPECT_EQ(front->GetLayoutKey(), layouts[0]) << "the window keeps the layout it shows";
}

TEST_F(AppFixture, ASolutionWhoseFirstLayoutIsDamagedIsReportedAndTheProgramEnds) {
    const std::string solution = PlaceSolution();
    {
        // The inner block ends this session and releases its file before the program opens the
        // same solution.
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(solution), nullptr,
                             Quarn::DBAuthenticationInfo(), 0);
        ASSERT_FALSE(error.IsError());
        auto& file = static_cast<Quarn::OVFileUser&>(*opened);
        MakeObjectItsOwnParent(file, file.GetDefaultLayoutKey());
    }

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_EQ(DamagedFileAlerts(), 1u);
    // The limit is ten minutes on the test clock.
    EXPECT_LT(Testing::Clock::GetMilliseconds(), Testing::Clock::kStartMs + 600000)
        << "the program ended on its own, not at the wait limit";
}
