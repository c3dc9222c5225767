/*
 * Exercises message maps: the static tables that route command ids and update requests to member
 * functions. Two targets, one derived from the other, give the lookup overlapping id ranges, so a
 * result shows which map and which entry answered. Command handlers write their name and id into a
 * log held by the base class, and update handlers change the CCmdUI they are given. The tests
 * first read the raw table, then send ids through OnCmdMsg and CCmdUI::DoUpdate and compare the
 * log or the item state.
 */
#include "win/AfxCmdTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kPrivateMessage = WM_USER + 7;

class BaseTarget : public CCmdTarget {
public:
    // Held in the base so that handlers of both classes append to one sequence; a command passed
    // on from the derived map to the base map shows up as two entries in order.
    std::vector<std::string> calls;

    void OnBaseRange(UINT id) { calls.push_back("base " + std::to_string(id)); }
    // Moves the enabled flag, the check mark and the text together, so that one update shows
    // whether each setter reached the item.
    void OnUpdateBase(CCmdUI* ui) {
        ui->Enable(FALSE);
        ui->SetCheck(1);
        ui->SetText(u"Undo Typing");
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseTarget, CCmdTarget)
ON_COMMAND_RANGE(100, 199, OnBaseRange)
ON_UPDATE_COMMAND_UI(150, OnUpdateBase)
END_MESSAGE_MAP()

class DerivedTarget : public BaseTarget {
public:
    void OnOpen() { calls.push_back("open"); }
    // Takes even ids and declines odd ones.
    BOOL OnMaybe(UINT id) {
        // Logged before the answer is given, so a declined call still leaves its trace: 113 logs
        // here, returns FALSE and is then logged by OnBaseRange.
        calls.push_back("maybe " + std::to_string(id));
        return id % 2 == 0;
    }
    void OnDerivedRange(UINT id) { calls.push_back("derived " + std::to_string(id)); }
    // Sets the mark for 121 and clears it for every other id in the range, so 121 ends with check
    // 1 and 122 with check 0.
    void OnUpdateRadio(CCmdUI* ui) { ui->SetRadio(ui->m_nID == 121); }
    LRESULT OnPrivate(WPARAM, LPARAM) { return 0; }

    DECLARE_MESSAGE_MAP()
};

// Every command id here also lies in the base map's range 100 to 199. The derived entries must
// therefore be searched first, or 101 would log "base 101" instead of "open".
BEGIN_MESSAGE_MAP(DerivedTarget, BaseTarget)
ON_COMMAND(101, OnOpen)
ON_COMMAND_EX_RANGE(110, 119, OnMaybe)
ON_COMMAND_RANGE(120, 129, OnDerivedRange)
ON_UPDATE_COMMAND_UI_RANGE(120, 129, OnUpdateRadio)
ON_MESSAGE(kPrivateMessage, OnPrivate)
END_MESSAGE_MAP()

struct EntryShape {
    UINT message;
    int code;
    UINT first;
    UINT last;
};

std::vector<EntryShape> Shapes(const AFX_MSGMAP* map) {
    std::vector<EntryShape> shapes;
    // The table carries no length. Its end is the entry with a null pfn, which is not copied, so
    // the result counts real entries only.
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry)
        shapes.push_back({entry->nMessage, entry->nCode, entry->nID, entry->nLastID});
    return shapes;
}

TEST(MessageMap, EntriesReadInTableOrderAndChainToTheBaseMaps) {
    // An entry for a single id stores that id as both ends of its range, as 101 does. ON_MESSAGE
    // entries have no id, so their code and both ends are 0.
    const std::vector<EntryShape> expected = {
        {WM_COMMAND, CN_COMMAND, 101, 101}, {WM_COMMAND, CN_COMMAND, 110, 119},
        {WM_COMMAND, CN_COMMAND, 120, 129}, {WM_COMMAND, CN_UPDATE_COMMAND_UI, 120, 129},
        {kPrivateMessage, 0, 0, 0},
    };
    const AFX_MSGMAP* map = DerivedTarget::GetThisMessageMap();
    const std::vector<EntryShape> shapes = Shapes(map);
    // Must stop the test on a mismatch, because the loop below indexes both vectors by the size of
    // one.
    ASSERT_EQ(shapes.size(), expected.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(shapes[i].message, expected[i].message) << i;
        EXPECT_EQ(shapes[i].code, expected[i].code) << i;
        EXPECT_EQ(shapes[i].first, expected[i].first) << i;
        EXPECT_EQ(shapes[i].last, expected[i].last) << i;
    }

    DerivedTarget target;
    // The virtual lookup through an object and the static one must give the same table, by address
    // and not just by content.
    EXPECT_EQ(target.GetMessageMap(), map);
    ASSERT_EQ(map->pBaseMap, BaseTarget::GetThisMessageMap());
    EXPECT_EQ(Shapes(map->pBaseMap).size(), 2u);
    EXPECT_EQ(map->pBaseMap->pBaseMap, CCmdTarget::GetThisMessageMap());
    // The null base pointer at CCmdTarget is what ends a search that no map answers.
    EXPECT_EQ(CCmdTarget::GetThisMessageMap()->pBaseMap, nullptr);
}

TEST(MessageMap, CommandsFindTheFirstEntryWhoseRangeHoldsTheId) {
    struct Case {
        UINT id;
        BOOL handled;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {101, TRUE, {"open"}},
        {112, TRUE, {"maybe 112"}},
        // The EX handler declines: the search goes on to the base map.
        {113, TRUE, {"maybe 113", "base 113"}},
        {125, TRUE, {"derived 125"}},
        {150, TRUE, {"base 150"}},
        {250, FALSE, {}},
    };
    for (const Case& c : cases) {
        // A fresh target for each case keeps the log to the calls of that one id.
        DerivedTarget target;
        EXPECT_EQ(target.OnCmdMsg(c.id, CN_COMMAND, nullptr), c.handled) << c.id;
        EXPECT_EQ(target.calls, c.calls) << c.id;
    }
}

TEST(MessageMap, UpdatesSetTheItemStateAndItemsWithoutHandlersStayEnabled) {
    struct Case {
        UINT id;
        BOOL disableIfNoHandler;
        BOOL updated;
        BOOL enabled;
        int check;
    };
    // The first case passes FALSE for disableIfNoHandler, so its disabled state can only come from
    // OnUpdateBase. For 101 the command handler alone keeps the item enabled, although DoUpdate
    // reports that nothing updated it.
    const Case cases[] = {
        {150, FALSE, TRUE, FALSE, 1}, // the base map's update handler
        {121, TRUE, TRUE, TRUE, 1},   // a range handler that sets the radio mark for one id
        {122, TRUE, TRUE, TRUE, 0},   {101, TRUE, FALSE, TRUE, 0},  // a command handler and no update handler
        {250, FALSE, FALSE, TRUE, 0}, {250, TRUE, FALSE, FALSE, 0}, // no handler at all
    };
    for (const Case& c : cases) {
        DerivedTarget target;
        CCmdUI ui;
        ui.m_nID = c.id;
        EXPECT_EQ(ui.DoUpdate(&target, c.disableIfNoHandler), c.updated) << c.id;
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
        EXPECT_EQ(ui.m_nCheck, c.check) << c.id;
        EXPECT_TRUE(target.calls.empty()) << "an update never runs a command";
    }

    DerivedTarget target;
    CCmdUI ui;
    ui.m_nID = 150;
    ui.DoUpdate(&target, TRUE);
    EXPECT_TRUE(ui.m_bTextSet);
    EXPECT_EQ(ui.m_strText, u"Undo Typing");
}

} // namespace
