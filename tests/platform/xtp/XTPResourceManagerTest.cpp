/*
 * Follows the toolkit's one installed resource manager through replacement, closing and reset.
 * SetResourceManager takes ownership of what it is given and deletes the manager it replaces,
 * which WatchedManager reports through a flag.
 */
#include "xtp/XTPResourceManager.h"

#include <gtest/gtest.h>

namespace {

// Tells when the toolkit lets go of it.
class WatchedManager : public CXTPResourceManagerXML {
public:
    WatchedManager(const std::u16string& path, bool* deleted)
        : CXTPResourceManagerXML(path), mDeleted(deleted) {}
    // Runs when the toolkit deletes the manager, so the flag must outlive it.
    ~WatchedManager() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

TEST(XTPResourceManager, AnInstalledManagerReplacesAndDeletesThePreviousOne) {
    CXTPResourceManager* builtIn = XTPResourceManager();
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(dynamic_cast<CXTPResourceManagerXML*>(builtIn), nullptr) << "the built-in texts at first";

    bool firstDeleted = false;
    auto* first = new WatchedManager(u"/opt/orvel/XTPTrans/ToolkitPro.ResourceDe.xml", &firstDeleted);
    CXTPResourceManager::SetResourceManager(first);
    EXPECT_EQ(XTPResourceManager(), first);
    EXPECT_EQ(first->GetPath(), u"/opt/orvel/XTPTrans/ToolkitPro.ResourceDe.xml");
    // Deleting the previous manager without comparing first would destroy the very one being
    // installed.
    CXTPResourceManager::SetResourceManager(first); // installing it again keeps it
    EXPECT_FALSE(firstDeleted);

    XTPResourceManager()->Close();
    EXPECT_TRUE(first->IsClosed());
    EXPECT_EQ(XTPResourceManager(), first) << "closed, still installed";

    CXTPResourceManager::SetResourceManager(new CXTPResourceManager);
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(dynamic_cast<CXTPResourceManagerXML*>(XTPResourceManager()), nullptr);

    // Null does not leave the toolkit without a manager: the next request gets one that is open.
    CXTPResourceManager::SetResourceManager(nullptr);
    ASSERT_NE(XTPResourceManager(), nullptr);
    EXPECT_FALSE(XTPResourceManager()->IsClosed());
}

} // namespace
