// Saved finds managed in their dialogs (samples/runs/saved-finds.txt): a
// copy of The Smiths renamed Quillford, its criterion made City = Quillford,
// dragged first, The Smiths deleted; Records/Saved Finds/Quillford then finds
// Quillford's contacts. The stored finds, their order and requests are read
// from the run's copy of the file, the found contacts from the picture;
// saved-finds-kept.txt, the next start, lists the same finds in the same order.
#include "AppFixture.h"

#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "find/OVUserAccount.h"
#include "find/SavedFindsManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include "headless/ScriptedUser.h"

#include <vector>

namespace {

class SavedFindsRun : public SampleRunFixture {};

struct StoredFind {
    Quarn::unistring name;
    Quarn::DBRequestSet requests;
    /// The fields of the first request's criteria.
    std::vector<Quarn::unistring> fields;
};

/// The saved finds of the file's automatic account in the order the menus show them.
std::vector<StoredFind> StoredFinds(const std::string& path, uint32_t& mode) {
    std::vector<StoredFind> stored;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return stored;
    OVUserAccount account(*opened);
    SavedFindList finds;
    account.LoadSavedFinds(account.GetClientUserDataKey(), finds);
    std::vector<size_t> custom;
    account.GetSavedFindOrder(finds, mode, custom);
    for (size_t index : SavedFindsManager::OrderFinds(finds, mode, true, custom)) {
        StoredFind find;
        find.name = finds[index]->GetName();
        account.LoadFindRequests(account.GetClientUserDataKey(), finds[index]->GetKey(), find.requests);
        if (!find.requests.IsEmpty())
            for (const auto& criterion : find.requests.GetRequests()[0])
                find.fields.push_back(criterion.field.GetName(*opened));
        stored.push_back(std::move(find));
    }
    return stored;
}

/// How many records the requests find in the file.
uint64_t FoundCount(const std::string& path, const Quarn::DBRequestSet& requests) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    if (error.IsError() || opened->FindRecords(requests, rows).IsError() || !rows) return 0;
    return rows->GetRowCount();
}

TEST_F(SavedFindsRun, DuplicatedRenamedReCriteriedDraggedAndDeletedFindsAreKept) {
    ASSERT_EQ(Play("saved-finds.txt"), 0);
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    for (const char* picture : {"finds-manage.png", "finds-request.png", "finds-quillford.png"})
        EXPECT_TRUE(Picture(picture)) << picture;

    uint32_t mode = 0;
    const std::vector<StoredFind> stored = StoredFinds(Copy(), mode);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(mode, OVUserAccount::kOrderCustom);
    EXPECT_EQ(stored[0].name, u"Quillford");
    EXPECT_EQ(stored[1].name, u"Marrowby");
    // One request of one criterion: City, no longer Last Name.
    ASSERT_EQ(stored[0].requests.GetRequestCount(), 1u);
    ASSERT_EQ(stored[0].requests.GetRequests()[0].size(), 1u);
    const Quarn::DBRequestSet::Criterion& criterion = stored[0].requests.GetRequests()[0][0];
    EXPECT_EQ(criterion.text, u"Quillford");
    EXPECT_EQ(stored[0].fields, std::vector<Quarn::unistring>{u"City"});
    // The sample has seven contacts in Quillford; the performed find showed one of them.
    EXPECT_EQ(FoundCount(Copy(), stored[0].requests), 7u);
    EXPECT_EQ(stored[1].fields, std::vector<Quarn::unistring>{u"City"});

    // The next start shows them and leaves them as they are.
    ASSERT_EQ(Play("saved-finds-kept.txt"), 0);
    EXPECT_TRUE(Picture("finds-kept.png"));
    const std::vector<StoredFind> kept = StoredFinds(Copy(), mode);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, u"Quillford");
    EXPECT_EQ(kept[1].name, u"Marrowby");
}

} // namespace
