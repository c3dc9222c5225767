/*
 * Checks how saved finds are hashed, described, named and stored. The hash and find-object tests
 * work in memory; the others run against one sample file that the fixture builds once and opens
 * anew for each test. The storage test follows finds from AddSavedFind into the account's tree,
 * looks at the raw values there through a KTPosition, and reads them back as a list with its order
 * and count. A find's serial key ties its stored name and its place in the custom order together.
 */
#include "find/ClientUserData.h"
#include "find/OVUserAccount.h"

#include "basekit/ResourceModule.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/KTPosition.h"
#include "platform/dbcore/DBSampleFile.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Quarn;
using namespace DBSample;

namespace {

/// The sample file of the engine's tests opened as Admin, with the
/// program's English texts.
class FindsTest : public ::testing::Test {
protected:
    // Needs OV_TEST_BIN_DIR to name the folder that holds English/OVRsrc.DLL. The null check has
    // to come before the path is put together, since a std::string cannot be made from a null
    // pointer.
    static void SetUpTestSuite() {
        folder = new Testing::TemporaryFolder;
        path = UniversalPath::FromPlatform(folder->Append("sample.ovk"));
        BuildFile(path, keys);
        const char* bin = std::getenv("OV_TEST_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        std::shared_ptr<const ResourceModule> module;
        ASSERT_EQ(ResourceModule::Load(UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"), module)
                      .GetError(),
                  0);
        ResourceModule::SetCurrent(module);
    }
    static void TearDownTestSuite() {
        ResourceModule::SetCurrent(nullptr);
        delete folder;
    }

    void SetUp() override { Open(kAdmin); }
    void Open(const DBAuthenticationInfo& login) {
        if (user) user->Close();
        DBError error;
        ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, login, 0).IsError()) << error.GetError();
    }

    // A repetition other than 1 moves the criterion from the name field to the tags field, so
    // Name(u"odd", 3) searches the third repetition of the tags.
    DBRequestSet::Criterion Name(const char16_t* text, uint16_t repetition = 1) {
        return {DBFieldSpec(keys.contactsAlias, repetition == 1 ? keys.name : keys.tags, repetition), text,
                DBRequestSet::kMatchContains};
    }

    static inline Testing::TemporaryFolder* folder = nullptr;
    static inline UniversalPath path;
    static inline Keys keys;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
};

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

// ElfHash shifts the value left by four bits and adds the next byte: "ab" gives 0x61 * 16 + 0x62 =
// 0x672. Bits that reach the top nibble are xored back in 24 bits lower and then cleared. After
// six bytes of "abcdefgh" the value is 0x6789ab6, the seventh makes 0x6789abc7, which folds to
// 0x789aba7, and the eighth ends at 0x89abaa8.
TEST(FindHashes, ElfHashAndHashBytes64AsOneTableOfByteVectors) {
    const struct {
        std::vector<uint8_t> bytes;
        uint32_t start; // ElfHash's start value, and the high half of the 64-bit state
        uint32_t elf;
        uint64_t hash64; // from the state (low 0, high start)
    } cases[] = {
        {{}, 0, 0, 0},
        {{}, 77, 77, 0x4d00000000},
        {{0x41}, 0, 0x41, 0x4100000041},
        {Bytes("ab"), 0, 0x672, 0x67200000cfb},
        // Eight bytes push bits into the top nibble, which folds back.
        {Bytes("abcdefgh"), 0, 0x89abaa8, 0x89abaa818f4a6fc},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xF0000000, 0x10ef, 0x10ef2f90c65c},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElfHash(c.bytes, c.start), c.elf);
        // HashBytes64 advances the state it is given, and the high half ends at ElfHash's result
        // for the same start. With no bytes and a start of 77 the high half stays 0x4d and the low
        // half 0.
        std::pair<uint32_t, uint32_t> state{0, c.start};
        EXPECT_EQ(HashBytes64(state, c.bytes), c.hash64);
        EXPECT_EQ(state, std::make_pair(static_cast<uint32_t>(c.hash64), c.elf));
    }
}

TEST(FindObjects, ANamedFindsIdentityFollowsItsNameAnUnnamedOnesOnlyDescriptionAndKey) {
    SavedFindObject find;
    EXPECT_EQ(find.GetId(), -1);
    find.SetDescription(u"Name: [ Ada ]");
    find.SetName(u"First");
    // The id starts at -1 and is worked out here. While the find is unnamed its name has no part
    // in it, so renaming keeps the id; once the find is named, "First" and "Second" give different
    // ids.
    find.UpdateId();
    const int64_t unnamed = find.GetId();
    find.SetName(u"Second");
    find.UpdateId();
    EXPECT_EQ(find.GetId(), unnamed);
    find.SetNamed(true);
    find.UpdateId();
    const int64_t second = find.GetId();
    EXPECT_NE(second, unnamed);
    find.SetName(u"First");
    find.UpdateId();
    EXPECT_NE(find.GetId(), second);
    find.SetNamed(false);
    find.SetKey(KTSerialKey<5>(uint64_t{3}));
    find.UpdateId();
    EXPECT_NE(find.GetId(), unnamed);

    // An attribute already there keeps its value.
    uint8_t other = 1;
    // SetNamed(false) above has already put this attribute in place, so the 1 offered here is
    // turned away and the find stays unnamed.
    EXPECT_FALSE(find.SetAttribute(SavedFindObject::kNamed, &other));
    EXPECT_FALSE(find.IsNamed());
    int shared = 5;
    find.ShareReference(&shared);
    SavedFindObject copy;
    copy = find;
    EXPECT_EQ(copy.GetReference(), &shared);
    EXPECT_EQ(copy.GetId(), find.GetId());
    EXPECT_EQ(copy.GetKey(), find.GetKey());
    EXPECT_TRUE(find.RemoveAttribute(SavedFindObject::kReference));
    EXPECT_FALSE(find.RemoveAttribute(2));
}

TEST_F(FindsTest, DescriptionsAndDefaultNamesOfRequestSets) {
    const unistring longName(40, u'x');
    // The detailed text qualifies the first field with its table and joins criteria with AND and
    // requests with FIND or OMIT. The name keeps the searched texts, joined by "and", "; Find" or
    // "; Omit". Repetition 3 of the tags is shown as a number, while 4 lies beyond the field and
    // is shown as a question mark.
    const struct {
        const char* what;
        std::vector<std::pair<DBRequestSet::Request, bool>> requests; // request, omit
        unistring detailed;
        unistring name;
    } cases[] = {
        {"empty set", {}, u"", u"Untitled Find"},
        {"omit only", {{{}, true}}, u"OMIT ", u"Omit "},
        {"CR a blank, LF kept", {{{Name(u"a\rb\nc")}, false}}, u"Contacts::Name: [ a b\nc ]", u"a b\nc"},
        {"repetition beyond the field's", {{{Name(u"odd", 3)}, false}, {{Name(u"even", 4)}, false}},
         u"Contacts::Tags[3]: [ odd ]; FIND Tags[?]: [ even ]", u"odd; Find even"},
        {"only the first criterion qualified",
         {{{Name(u"Ada"), Name(u"Bo")}, false}, {{Name(u"Cy")}, true}},
         u"Contacts::Name: [ Ada ] AND Name: [ Bo ]; OMIT Name: [ Cy ]", u"Ada and Bo; Omit Cy"},
        {"names cut at 32 graphemes", {{{Name(longName.c_str())}, false}}, u"Contacts::Name: [ " + longName + u" ]",
         unistring(32, u'x')},
        {"a grapheme is not split", {{{Name((unistring(31, u'x') + u"e\u0301z").c_str())}, false}}, {},
         unistring(31, u'x') + u"e\u0301"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DBRequestSet set(keys.contactsAlias);
        for (const auto& [request, omit] : c.requests)
            set.AddRequest(request, omit);
        // An empty expected text beside requests means the long form is not compared for that
        // case; the empty set has no requests and is compared.
        if (!c.detailed.empty() || c.requests.empty()) {
            EXPECT_EQ(DescribeRequestSet(user.get(), &set, true, -1), c.detailed);
        }
        // Cutting counts graphemes and not code units: 31 x followed by e and its combining accent
        // are 32 graphemes in 33 units, so the accent stays and the z goes.
        EXPECT_EQ(DefaultFindName(user.get(), &set), c.name);
    }
    EXPECT_EQ(DescribeRequestSet(user.get(), nullptr, true, -1), u"");
}

TEST_F(FindsTest, SavedFindsKeepTheirKeysNamesAndCustomOrderInTheAccountsTree) {
    OVUserAccount account(*user);
    const unistring identity = account.GetClientUserDataIdentity();
    ASSERT_FALSE(identity.empty());
    // The identity is kept in the file as the account's description, where it is read back further
    // down, so the password must not be part of it.
    EXPECT_EQ(identity.find(kAdmin.GetPassword()), unistring::npos);
    const KTKey<255> key = account.GetClientUserDataKey();

    // No saved finds yet: an empty list, the order by creation, no error.
    SavedFindList finds;
    EXPECT_EQ(account.LoadSavedFinds(key, finds), 0);
    EXPECT_TRUE(finds.empty());
    uint32_t mode = 9;
    std::vector<size_t> indexes;
    EXPECT_EQ(account.GetSavedFindOrder(finds, mode, indexes), 0);
    EXPECT_EQ(mode, OVUserAccount::kOrderByCreation);

    DBRequestSet smith(keys.contactsAlias);
    smith.AddRequest({Name(u"Smith")});
    SavedFindObject named;
    named.SetName(u"Smiths");
    named.SetNamed(true);
    // Adding also fills in the caller's object: it receives its key, counted from 1, its
    // description and the set of tables searched.
    ASSERT_EQ(account.AddSavedFind(identity, smith, named), 0);
    DBRequestSet ada(keys.contactsAlias);
    ada.AddRequest({Name(u"Ada")});
    SavedFindObject unnamed;
    ASSERT_EQ(account.AddSavedFind(identity, ada, unnamed), 0);
    EXPECT_EQ(named.GetKey(), KTSerialKey<5>(uint64_t{1}));
    EXPECT_EQ(unnamed.GetKey(), KTSerialKey<5>(uint64_t{2}));
    EXPECT_EQ(named.GetDescription(), u"Contacts::Name: [ Smith ]");
    EXPECT_EQ(*named.GetTableSet(), FindTableSet{keys.contactsAlias});

    // The stored values as they are.
    KTPosition saved;
    ASSERT_TRUE(account.PositionAtSavedFinds(key, saved));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(saved.Get(KTAbstractKey::Concat(KCustomList, KTSerialKey<5>(uint64_t{2})), bytes), 1);
    const KTSerialKey<5> second(uint64_t{2});
    // The value in the custom list is the serial key's own bytes, one more than GetLength reports.
    EXPECT_EQ(bytes, std::vector<uint8_t>(second.GetBytes(), second.GetBytes() + second.GetLength() + 1));
    ASSERT_EQ(saved.Get(KTAbstractKey::Concat(KNameList, KTSerialKey<5>(uint64_t{1})), bytes), 1);
    EXPECT_EQ(bytes, Bytes("Smiths"));
    ASSERT_EQ(saved.Get(KTAbstractKey::Concat(KNameList, KTSerialKey<5>(uint64_t{2})), bytes), 1);
    EXPECT_TRUE(bytes.empty()) << "an unnamed find stores no name of its own";
    EXPECT_EQ(account.GetClientUserDataDescription(key, true), identity);

    ASSERT_EQ(account.LoadSavedFinds(key, finds), 0);
    ASSERT_EQ(finds.size(), 2u);
    EXPECT_EQ(finds[0]->GetName(), u"Smiths");
    EXPECT_EQ(finds[1]->GetName(), u"Ada");
    EXPECT_FALSE(finds[1]->IsNamed());
    EXPECT_EQ(finds[0]->GetId(), named.GetId());

    // Custom order, then a delete: the key stays in the list, reading skips it.
    std::vector<size_t> reversed{1, 0};
    // The order is given as positions in the loaded list, not as keys: 1 then 0 puts the find with
    // key 2 ahead of the find with key 1.
    ASSERT_EQ(account.SetSavedFindOrder(finds, OVUserAccount::kOrderCustom, &reversed), 0);
    EXPECT_EQ(account.GetCustomFindOrder(), (std::vector<KTSerialKey<5>>{second, KTSerialKey<5>(uint64_t{1})}));
    ASSERT_EQ(account.DeleteSavedFind(key, second), 0);
    EXPECT_EQ(account.GetCustomFindOrder().size(), 2u);
    SavedFindList left;
    ASSERT_EQ(account.LoadSavedFinds(key, left), 0);
    ASSERT_EQ(account.GetSavedFindOrder(left, mode, indexes), 0);
    EXPECT_EQ(mode, OVUserAccount::kOrderCustom);
    // The stored order still names keys 2 and 1, but 2 matches nothing in the list, so what
    // remains is index 0, the find with key 1.
    EXPECT_EQ(indexes, std::vector<size_t>{0});

    // No count was stored: the delete stored the number of finds left.
    uint32_t count = 0;
    ASSERT_FALSE(account.GetSavedFindCount(key, count).IsError());
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(account.DeleteSavedFind(key, KTSerialKey<5>(uint64_t{1})), 0);
    ASSERT_FALSE(account.GetSavedFindCount(key, count).IsError());
    EXPECT_EQ(count, 0u);

    // A count of the wrong length is refused; so is a mode, which reads as by creation.
    const uint8_t wrong[] = {0, 0, 2};
    // Three bytes are not a count's length: the call fails and sets the count to 0xFFFFFFFF
    // instead of leaving the earlier 0 in place.
    ASSERT_FALSE(saved.Put(KCount, wrong, sizeof wrong).IsError());
    EXPECT_EQ(account.GetSavedFindCount(key, count).GetError(), DBError::kDataMissing);
    EXPECT_EQ(count, 0xFFFFFFFFu);
    ASSERT_FALSE(saved.Put(KTAbstractKey::Concat(KDefaults, KDefaults), wrong, sizeof wrong).IsError());
    ASSERT_EQ(account.GetSavedFindOrder(left, mode, indexes), 0);
    EXPECT_EQ(mode, OVUserAccount::kOrderByCreation);
}

TEST_F(FindsTest, IdentityKeysIgnoreLetterCaseAndAreCut) {
    EXPECT_EQ(OVUserAccount::MakeClientUserDataKey(u"Admin"), OVUserAccount::MakeClientUserDataKey(u"aDMIN"));
    EXPECT_NE(OVUserAccount::MakeClientUserDataKey(u"Admin"), OVUserAccount::MakeClientUserDataKey(u"Guest"));
    const KTKey<255> longKey = OVUserAccount::MakeClientUserDataKey(unistring(300, u'z'));
    EXPECT_EQ(longKey.GetLength(), OVUserAccount::kIdentityKeyLength + 1);
    // Every login to the account shares its finds, whatever letter case it typed.
    const KTKey<255> admin = OVUserAccount(*user).GetClientUserDataKey();
    // The key above is taken before Open, which closes the user and puts a new one in its place;
    // the key is a value and stays usable.
    Open(DBAuthenticationInfo(u"ADMIN", kAdmin.GetPassword()));
    EXPECT_EQ(OVUserAccount(*user).GetClientUserDataKey(), admin);
}
