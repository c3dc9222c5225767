/*
 * Checks a list model whose row styles are stored as runs, together with the control that holds
 * the selection over it. Rows pairs one model with one control and turns its contents into short
 * strings and vectors, so each expectation can show a whole list. Changes go into the model
 * directly or through the control, and the tests then check that styles and selection stayed with
 * their rows. The later tests join two such pairs with a picker, and check the bounds of a drop
 * list's selection.
 */
#include "platkit/XListData.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

using Quarn::unistring;

namespace {

/// Rows "a", "b", ... with a list control on them.
struct Rows {
    // Inserting at the current count appends, so row order is character order and an empty string
    // leaves the model empty.
    explicit Rows(const std::string& texts) {
        for (char c : texts)
            data.InsertItem(data.GetItemCount(), unistring(1, char16_t(c)));
    }
    // Reads only the first character of column 0 and narrows it to char, so row texts must be
    // non-empty and ASCII.
    std::string Texts() const {
        std::string out;
        for (int32_t row = 0; row < data.GetItemCount(); ++row)
            out += static_cast<char>(data.GetItemText(row, 0)[0]);
        return out;
    }
    std::vector<uint16_t> Flags() const {
        std::vector<uint16_t> flags;
        for (int32_t row = 0; row < data.GetItemCount(); ++row)
            flags.push_back(data.GetItemStyle(row).flags);
        return flags;
    }
    // Passing -1 starts the walk before row 0, and a negative result ends it. Rows are listed in
    // the order the control gives them, which lets the tests check that order.
    std::vector<int32_t> Selected() const {
        std::vector<int32_t> rows;
        for (int32_t row = list.GetNextSelection(-1); row >= 0; row = list.GetNextSelection(row))
            rows.push_back(row);
        return rows;
    }

    // Must stay declared before list: members are built in declaration order and list is given
    // this address. It also means the control is destroyed before its model.
    XListData data;
    CWinListCtrl list{&data};
};

} // namespace

TEST(XListData, StylesAreKeptInRunsThatFollowInsertsDeletesAndMoves) {
    Rows rows("abcdef");
    EXPECT_EQ(rows.data.GetStyleRunCount(), 0u);
    for (int32_t row : {1, 2, 3})
        ASSERT_TRUE(rows.data.SetItemStyle(row, {7, 1}));
    EXPECT_EQ(rows.data.GetStyleRunCount(), 2u) << "three equal neighbours are one run, the plain rows after them another";
    EXPECT_EQ(rows.Flags(), (std::vector<uint16_t>{0, 7, 7, 7, 0, 0}));
    EXPECT_EQ(rows.data.GetItemStyle(2).indent, 1);
    // The six rows are 0 to 5, so 6 is one past the end and is refused.
    EXPECT_FALSE(rows.data.SetItemStyle(6, {1, 0}));

    // The steps build on each other: each starts from the list the one before left, so reordering
    // them breaks the expected values. A move's target is the row's index once it has been taken
    // out: moving "b" from 2 to 6 in "yabcdef" leaves six rows and puts it last.
    const struct {
        const char* what;
        std::function<void(XListData&)> change;
        std::string texts;
        std::vector<uint16_t> flags;
    } steps[] = {
        {"insert inside a run", [](XListData& d) { d.InsertItem(2, u"x", -2, {3, 0}); }, "abxcdef",
         {0, 7, 3, 7, 7, 0, 0}},
        {"insert at the front", [](XListData& d) { d.InsertItem(0, u"y"); }, "yabxcdef", {0, 0, 7, 3, 7, 7, 0, 0}},
        {"delete the odd row out", [](XListData& d) { d.DeleteItem(3); }, "yabcdef", {0, 0, 7, 7, 7, 0, 0}},
        {"move forward", [](XListData& d) { d.MoveItem(2, 6); }, "yacdefb", {0, 0, 7, 7, 0, 0, 7}},
        {"move back", [](XListData& d) { d.MoveItem(6, 0); }, "byacdef", {7, 0, 0, 7, 7, 0, 0}},
        {"delete the last", [](XListData& d) { d.DeleteItem(6); }, "byacde", {7, 0, 0, 7, 7, 0}},
    };
    for (const auto& step : steps) {
        step.change(rows.data);
        EXPECT_EQ(rows.Texts(), step.texts) << step.what;
        EXPECT_EQ(rows.Flags(), step.flags) << step.what;
    }
    // Flags 7, 0 0, 7 7, 0 make four runs. Plain rows at the front are not counted, which is why
    // 0, 7 7 7, 0 0 made only two above.
    EXPECT_EQ(rows.data.GetStyleRunCount(), 4u);
    rows.data.DeleteAllItems();
    EXPECT_EQ(rows.data.GetItemCount(), 0);
    EXPECT_EQ(rows.data.GetStyleRunCount(), 0u);
    // The list is empty, so 0 is the only place to insert at; 1 is refused with -1.
    EXPECT_EQ(rows.data.InsertItem(1, u"z"), -1);
}

TEST(XListData, StylesSetAtOnceMakeTheRunsSetRowByRowWould) {
    // Lists shorter than the six rows leave the rest plain: {5} must give 5, 0, 0, 0, 0, 0, with
    // the style set beforehand on row 4 gone.
    const std::vector<std::vector<uint16_t>> cases = {
        {0, 7, 7, 7, 0, 0}, {7, 7, 0, 3, 3, 3}, {0, 0, 0, 0, 0, 0}, {5}, {}, {1, 2, 3, 4, 5, 6}};
    for (const std::vector<uint16_t>& flags : cases) {
        Rows byRow("abcdef"), atOnce("abcdef");
        std::vector<CWinListCtrlStyle> styles;
        for (size_t row = 0; row < flags.size(); ++row) {
            byRow.data.SetItemStyle(int32_t(row), {flags[row], 0});
            styles.push_back({flags[row], 0});
        }
        atOnce.data.SetItemStyle(4, {9, 9}); // replaced by the styles given
        atOnce.data.SetItemStyles(styles);
        EXPECT_EQ(atOnce.Flags(), byRow.Flags()) << ::testing::PrintToString(flags);
        EXPECT_EQ(atOnce.data.GetStyleRunCount(), byRow.data.GetStyleRunCount()) << ::testing::PrintToString(flags);
    }
}

TEST(XListData, TheSelectionFollowsItsRowsAndComesInRowOrder) {
    Rows rows("abcde");
    std::vector<int> moves;
    // Records the type of each notification, so the final comparison also proves that the selects,
    // the delete and the insert add none to the one from the move.
    rows.data.AddDependent([&](const XListDataNotification& n) { moves.push_back(n.type); });
    rows.list.SelectItem(3);
    // With both extra arguments true the row joins the selection. Row 3 was picked first, yet the
    // walk gives 1 before 3.
    rows.list.SelectItem(1, true, true);
    EXPECT_EQ(rows.Selected(), (std::vector<int32_t>{1, 3}));
    rows.list.SelectItem(0);
    EXPECT_EQ(rows.Selected(), std::vector<int32_t>{0}) << "a plain select replaces the selection";
    rows.list.SelectItem(4, true, true);
    // "a" goes from 0 to 2 while "b" and "c" shift up to make room; "e" stays at 4, so selection
    // {0, 4} becomes {2, 4}.
    rows.data.MoveItem(0, 2);
    EXPECT_EQ(rows.Texts(), "bcade");
    EXPECT_EQ(rows.Selected(), (std::vector<int32_t>{2, 4}));
    // Deletes the selected "a" itself: it leaves the selection, and "e" slides from 4 to 3.
    rows.data.DeleteItem(2);
    EXPECT_EQ(rows.Selected(), std::vector<int32_t>{3});
    rows.data.InsertItem(0, u"z");
    EXPECT_EQ(rows.Selected(), std::vector<int32_t>{4});
    EXPECT_EQ(rows.data.GetItemText(4, 0), u"e");
    EXPECT_EQ(moves, std::vector<int>{XListDataNotification::kRowsMoved});
    // There is no row 9, and the failed select must not clear the row already selected.
    rows.list.SelectItem(9);
    EXPECT_EQ(rows.list.GetSelectedCount(), 1);
}

TEST(XStdListPicker, MoveAndClearCarryTheSelectedRowsInOrderAndKeepThemSelected) {
    Rows source("abcde");
    Rows destination("");
    XStdListPicker picker(source.data, destination.data, source.list, destination.list);
    source.data.SetItemStyle(3, {5, 0});
    source.list.SelectItem(3);
    source.list.SelectItem(1, true, true);
    // "d" was selected before "b", but the rows arrive in row order, each with its own style.
    picker.OnMove();
    EXPECT_EQ(source.Texts(), "ace");
    EXPECT_EQ(destination.Texts(), "bd");
    EXPECT_EQ(destination.Flags(), (std::vector<uint16_t>{0, 5}));
    EXPECT_EQ(destination.Selected(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(source.list.GetSelectedCount(), 0);

    // The move left both rows selected; a plain select narrows that to "b", so only "b" goes back,
    // to the end of the source.
    destination.list.SelectItem(0);
    picker.OnClear();
    EXPECT_EQ(source.Texts(), "aceb");
    EXPECT_EQ(destination.Texts(), "d");
    picker.OnMoveAll();
    EXPECT_EQ(source.Texts(), "");
    EXPECT_EQ(destination.Texts(), "daceb");
    picker.OnClearAll();
    EXPECT_EQ(source.Texts(), "daceb");
    EXPECT_EQ(destination.data.GetItemCount(), 0);
}

TEST(XDropListCtl, SelectsOnlyRowsItHas) {
    XDropListCtl list;
    list.AddItem(u"One");
    list.AddItem(u"Two");
    EXPECT_EQ(list.GetSelection(), -1);
    EXPECT_TRUE(list.SetSelection(1));
    // A refused row leaves the earlier selection in place, while -1 is accepted as a value of its
    // own.
    EXPECT_FALSE(list.SetSelection(2));
    EXPECT_EQ(list.GetSelection(), 1);
    EXPECT_EQ(list.GetItemText(list.GetSelection()), u"Two");
    EXPECT_TRUE(list.SetSelection(-1));
}
