// The layout-mode context menu: what it offers for what is selected, the
// state of its items, and the right clicks that open it.
#include "LayoutModeFixture.h"

#include "dbcore/DBRowSet.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/TextFormatCommands.h"
#include "layoutmode/commands/LayoutContextMenu.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/ScriptStep.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "win/AfxCmdTarget.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "platkit/XMenu.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"
#include "win/WinUserExtras.h"

#include <map>
#include <optional>
#include <set>

using Quarn::LayoutObject;

namespace {

/// The item's enabled state, searched through the submenus; none when the
/// menu does not hold the command.
std::optional<bool> StateOf(XMenu& menu, UINT command) {
    if (menu.HasCommand(command)) return menu.IsCommandEnabled(command);
    for (int i = 0; i < menu.GetItemCount(); ++i)
        if (XMenu* sub = menu.GetSubMenuAt(i))
            if (std::optional<bool> state = StateOf(*sub, command)) return state;
    return std::nullopt;
}

class LayoutContextMenu : public LayoutModeFixture {
protected:
    void SelectOnly(std::initializer_list<LayoutObject*> objects) {
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
        for (LayoutObject* object : objects)
            object->Select(true);
    }
    LayoutView& LayoutViewOf() {
        return *Window()->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
    }
    /// A right press on the view at a point of the layout view.
    void RightClick(IView& view, Quarn::CoordPoint at) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::MouseDown;
        event.button = ViewEvent::kRightButton;
        event.location = LayoutViewOf().ConvertPointToView(at, &view);
        event.startLocation = event.location;
        event.clickCount = 1;
        event.target = view.ID();
        view.OnMouseDown(event);
    }
    /// The text of the pop-up menu shown last; empty when none was shown since `from`.
    static std::u16string LastMenuShown(size_t from) {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        for (size_t i = transcript.size(); i > from; --i)
            if (transcript[i - 1].shown.kind == Testing::ShownKind::kPopupMenu) return transcript[i - 1].shown.text;
        return {};
    }
};

TEST_F(LayoutContextMenu, TheMenuFollowsTheSelectionAndItsItemsTakeTheEnablingState) {
    LayoutObject& first = FirstObject();
    LayoutObject& second = *Layout()->GetObjectStore().GetAt(1);
    struct Expect {
        UINT command;
        std::optional<bool> state;
    };
    struct Case {
        const char* what;
        std::initializer_list<LayoutObject*> selected;
        bool clickOnFirst;
        int16_t part;
        std::initializer_list<Expect> expected;
    };
    const Case cases[] = {
        {"the empty layout", {}, false, -1,
         {{57637, false}, {57635, std::nullopt}, {51420, false}, {51176, std::nullopt}}},
        {"one object", {&first}, true, -1,
         {{57635, true}, {57634, true}, {51178, true}, {51176, false}, {51286, false},
          {51262, std::nullopt}}},
        {"two objects", {&first, &second}, false, -1, {{57635, true}, {51176, true}, {51286, true}, {51178, true}}},
        {"a part", {&first}, true, 0, {{51262, true}, {57635, std::nullopt}, {51178, true}}},
    };
    for (const Case& c : cases) {
        SelectOnly(c.selected);
        Window()->SetSelectedPartIndex(c.part);
        const std::unique_ptr<XMenu> menu =
            BuildLayoutContextMenu(*Window(), c.clickOnFirst ? first.GetKey() : LayoutObject::kNoObjectKey);
        for (const Expect& e : c.expected)
            EXPECT_EQ(StateOf(*menu, e.command), e.state) << c.what << ": " << e.command;
        // Disabled object commands are left out, so no separator stands first, last or twice;
        // a command no menu names is left out too, never shown without words.
        for (int i = 0; i < menu->GetItemCount(); ++i) {
            const bool separator = menu->GetItemCommand(i) == 0 && !menu->GetSubMenuAt(i);
            EXPECT_FALSE(separator && (i == 0 || i + 1 == menu->GetItemCount())) << c.what << " at " << i;
            EXPECT_TRUE(separator || !menu->GetItemText(i).empty()) << c.what << ": " << menu->GetItemCommand(i);
        }
    }
}

TEST_F(LayoutContextMenu, ARightClickSelectsTheObjectAloneOrOpensTheLayoutsMenuOnTheEmptyLayout) {
    LayoutObject& first = FirstObject();
    LayoutObject& second = *Layout()->GetObjectStore().GetAt(1);
    SelectOnly({&second});
    ShowWindow();
    LayoutObjectView* view = LayoutViewOf().FindViewForObjectKey(first.GetKey(), 1, false);
    ASSERT_NE(view, nullptr);
    const Quarn::CoordRect frame = view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), &LayoutViewOf());
    const Quarn::CoordPoint inside{frame.x + 3, frame.y + 3};

    size_t shown = Testing::ScriptedUser::GetTranscript().size();
    RightClick(*view, inside);
    EXPECT_TRUE(first.IsSelected());
    EXPECT_FALSE(second.IsSelected()) << "an unselected object becomes the selection alone";
    EXPECT_NE(LastMenuShown(shown).find(u"Cu&t"), std::u16string::npos) << "the object's menu";
    EXPECT_EQ(Window()->GetOperations().GetLastClickPoint(), inside);

    // Below the last object, on the empty layout.
    shown = Testing::ScriptedUser::GetTranscript().size();
    const Quarn::CoordPoint empty{2, 2};
    RightClick(LayoutViewOf(), empty);
    EXPECT_FALSE(first.IsSelected()) << "a right click on the empty layout clears the selection";
    const std::u16string menu = LastMenuShown(shown);
    EXPECT_NE(menu.find(u"Paste"), std::u16string::npos);
    EXPECT_EQ(menu.find(u"Cu&t"), std::u16string::npos);
    EXPECT_EQ(Window()->GetOperations().GetLastClickPoint(), empty);
    EXPECT_TRUE(Window()->GetOperations().HasClickFlag());
}

TEST_F(LayoutContextMenu, TheContextMenuKeyOpensTheMenuOfWhatLiesAtTheLastClick) {
    LayoutObject& first = FirstObject();
    SelectOnly({&first});
    ShowWindow();
    LayoutObjectView* view = LayoutViewOf().FindViewForObjectKey(first.GetKey(), 1, false);
    ASSERT_NE(view, nullptr);
    const Quarn::CoordRect frame =
        view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), &LayoutViewOf());
    OVDocFrameWnd* docFrame = Window()->GetWindowController()->GetFrame();
    ASSERT_NE(docFrame, nullptr);
    const struct {
        const char* what;
        Quarn::CoordPoint at;
        HWND keyboard; // where the key is released
        bool objectMenu;
    } cases[] = {
        {"on the object, the views having the keyboard", {frame.x + 3, frame.y + 3},
         docFrame->GetTopLevelView()->GetSafeHwnd(), true},
        {"on the empty layout, the frame having it", {2, 2}, docFrame->GetSafeHwnd(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Window()->GetOperations().SetLastClickPoint(c.at);
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        ::SendMessageW(c.keyboard, WM_KEYDOWN, VK_APPS, 1);
        ::SendMessageW(c.keyboard, WM_KEYUP, VK_APPS, 1);
        const std::u16string menu = LastMenuShown(shown);
        EXPECT_NE(menu.find(u"Paste"), std::u16string::npos);
        EXPECT_EQ(menu.find(u"Cu&t") != std::u16string::npos, c.objectMenu);
        EXPECT_EQ(Window()->GetOperations().GetLastClickPoint(), c.at);
    }
}

// Every item the layout's context menu (with its Arrange, Align and Resize
// submenus) or the Format menu offers enabled does something when chosen: it
// records a step that changes the layout, changes the selection, brings up
// its dialog or fills the clipboard its paste takes from. What cannot act is
// greyed, so no click is taken and lost.
TEST_F(LayoutContextMenu, EveryEnabledItemActsAndWhatCannotActIsGreyed) {
    LayoutObject& first = FirstObject();
    LayoutObject& second = *Layout()->GetObjectStore().GetAt(1);
    const Quarn::KTSerialKey<9> firstKey = first.GetKey(), secondKey = second.GetKey();
    const auto selectOnly = [&](std::initializer_list<Quarn::KTSerialKey<9>> keys) {
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
        for (const auto& key : keys)
            if (LayoutObject* object = Layout()->GetObjectStore().Get(key)) object->Select(true);
        Window()->GetDocViewController()->SetNeedsUpdate(1);
        ShowWindow();
    };
    const auto selectedKeys = [&] {
        std::set<uint64_t> keys;
        for (const auto& object : Layout()->GetObjectStore())
            if (object->IsSelected()) keys.insert(object->GetKey().GetValue());
        return keys;
    };
    const auto state = [&](UINT command) {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(Window(), &ui, 0);
        return std::pair<bool, bool>{bool(ui.m_bEnabled), ui.m_nCheck != 0};
    };
    // The commands of a menu and its submenus.
    const auto commandsOf = [](XMenu& menu) {
        std::vector<UINT> commands;
        std::vector<XMenu*> pending{&menu};
        while (!pending.empty()) {
            XMenu* next = pending.back();
            pending.pop_back();
            for (int i = 0; i < next->GetItemCount(); ++i) {
                if (XMenu* sub = next->GetSubMenuAt(i))
                    pending.push_back(sub);
                else if (next->GetItemCommand(i))
                    commands.push_back(next->GetItemCommand(i));
            }
        }
        return commands;
    };
    std::unique_ptr<XMenu> format = XMenu::Create(6);
    ASSERT_TRUE(format);
    FillFormatMenu(*format);
    // Text alignment and Plain belong to the text formatting commands and are
    // judged with them.
    std::vector<UINT> formatCommands;
    for (UINT command : commandsOf(*format))
        if (command != 49197 && (command < 49212 || command > 49218)) formatCommands.push_back(command);

    // What a paste does with what its copy took, for the copies.
    const std::map<UINT, UINT> pasteOfCopy{{57634, 57637}, {51405, 51408}, {51407, 51408}};
    struct Situation {
        const char* what;
        std::initializer_list<Quarn::KTSerialKey<9>> selected;
        bool clickOnFirst;
        bool withFormatMenu;
    };
    const Situation situations[] = {
        {"the empty layout", {}, false, false},
        {"one object", {firstKey}, true, true},
        {"two objects", {firstKey, secondKey}, false, false},
    };
    for (const Situation& s : situations) {
        selectOnly(s.selected);
        const std::unique_ptr<XMenu> menu =
            BuildLayoutContextMenu(*Window(), s.clickOnFirst ? firstKey : LayoutObject::kNoObjectKey);
        std::vector<UINT> commands = commandsOf(*menu);
        if (s.withFormatMenu) commands.insert(commands.end(), formatCommands.begin(), formatCommands.end());
        const std::set<uint64_t> wanted = selectedKeys();
        for (UINT command : commands) {
            SCOPED_TRACE(std::string(s.what) + ": " + std::to_string(command));
            if (selectedKeys() != wanted) selectOnly(s.selected);
            const auto [enabled, checked] = state(command);
            // Choosing the size or style an object has already changes nothing.
            if (!enabled || checked) continue;
            const size_t steps = Manager().GetUndoCount();
            const std::set<uint64_t> selected = selectedKeys();
            const size_t shown = Testing::ScriptedUser::GetTranscript().size();
            const size_t objects = Layout()->GetObjectStore().GetCount();
            const int32_t tool = Window()->GetCurrentTool();
            ASSERT_TRUE(ExecuteCommand(Window(), command, 0));
            PlayUser();
            if (const auto paste = pasteOfCopy.find(command); paste != pasteOfCopy.end()) {
                // The copy is seen in what its paste adds or changes.
                EXPECT_EQ(Manager().GetUndoCount(), steps);
                ASSERT_TRUE(ExecuteCommand(Window(), paste->second, 0));
                PlayUser();
            }
            // Taking up a tool (the format painter) acts on the next click.
            const bool acted = Manager().GetUndoCount() > steps || selectedKeys() != selected ||
                               Testing::ScriptedUser::GetTranscript().size() > shown ||
                               Window()->GetCurrentTool() != tool;
            Window()->SetCurrentToolState(tool, true);
            // Lining up objects that already line up, or spreading two, leaves
            // them where they are, as sending back what lies at the back does;
            // the arranging tests show each one moving.
            const bool mayStayPut = (command >= 51286 && command <= 51293) || (command >= 51182 && command <= 51185);
            EXPECT_TRUE(acted || mayStayPut);
            for (size_t n = Manager().GetUndoCount(); n > steps; --n)
                ASSERT_FALSE(Window()->DoUndo().IsError());
            EXPECT_EQ(Layout()->GetObjectStore().GetCount(), objects);
        }
    }
}

// A right click into a text or a button label being edited opens the
// object's menu and leaves the editing on.
TEST_F(LayoutContextMenu, ARightClickInATextBeingEditedOpensItsMenuAndKeepsTheEditing) {
    for (const int32_t type : {LayoutObject::kTextObject, LayoutObject::kButtonObject}) {
        SCOPED_TRACE(type);
        LayoutObject* object = Layout()->AddObject(type, {20, 400, 120, 24});
        ASSERT_NE(object, nullptr);
        object->SetText(u"Note");
        SelectOnly({object});
        Window()->GetDocViewController()->SetNeedsUpdate(0);
        Window()->GetDocViewController()->UpdateIfNeeded();
        ProLayoutViewController& controller = *Window()->GetDocViewController()->GetLayoutViewController();
        LayoutObjectView* view = LayoutViewOf().FindViewForObjectKey(object->GetKey(), 1, false);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(controller.GetTextEditor().Begin(*view, nullptr));
        const Quarn::CoordRect frame =
            view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), &LayoutViewOf());

        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        RightClick(*view, {frame.x + 5, frame.y + 5});
        EXPECT_NE(LastMenuShown(shown).find(u"Cu&t"), std::u16string::npos) << "the object's menu";
        EXPECT_TRUE(controller.GetTextEditor().IsEditing(*object));
        controller.GetTextEditor().End();
    }
}

} // namespace

namespace {

// Outside layout mode a click on the empty layout of a list that shows no
// record is refused with 2007; a right click is not.
TEST_F(LayoutContextMenu, AClickOnAnEmptyListIsRefusedButARightClickIsNot) {
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    ASSERT_FALSE(Window()->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    ASSERT_NE(Window()->GetRowSet(), nullptr);
    Window()->GetRowSet()->SetRows({});
    ShowWindow();
    LayoutViewController* controller = Window()->GetDocViewController()->GetLayoutViewController();
    ASSERT_NE(controller, nullptr);
    struct Case {
        ViewEvent::Button button;
        bool refused;
    };
    for (const Case& c : {Case{ViewEvent::kLeftButton, true}, Case{ViewEvent::kRightButton, false}}) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::MouseDown;
        event.button = c.button;
        event.location = {500, 500};
        event.target = controller->GetLayoutView()->ID();
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        controller->OnMouseDown(event);
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        const bool alerted = transcript.size() > shown && transcript.back().shown.kind != Testing::ShownKind::kPopupMenu;
        EXPECT_EQ(alerted, c.refused) << int(c.button);
        if (alerted) {
            EXPECT_NE(transcript.back().shown.text.find(u"no records"), std::u16string::npos)
                << transcript.back().shown.text.ToUTF8();
        }
    }
}

} // namespace

namespace {

// What each selection's menu holds: the default (bold) item, the object
// menus or only the part's, the arrange submenus, the marks of the button's
// action and of the style submenu. A command that cannot run now is not in
// the menu, greyed or not, and so is never the default.
TEST_F(LayoutContextMenu, EachSelectionsMenuHasItsDefaultItemSubmenusAndMarks) {
    using Quarn::ExternalLayoutObject;
    Quarn::OVLayout& layout = *Layout();
    const auto external = [&](Quarn::QuadChar kind) {
        auto* object = dynamic_cast<ExternalLayoutObject*>(layout.AddObject(LayoutObject::kExternalObject, {400, 20, 80, 60}));
        EXPECT_NE(object, nullptr);
        if (object) object->SetExternalType(kind);
        return object;
    };
    const auto button = [&](int16_t action) {
        auto* object =
            dynamic_cast<Quarn::ScriptStepButtonLayoutObject*>(layout.AddObject(LayoutObject::kButtonObject, {400, 100, 80, 20}));
        EXPECT_NE(object, nullptr);
        if (object && action) object->SetScriptStep(Quarn::ScriptStep(action));
        return object;
    };
    LayoutObject* portal = layout.AddObject(LayoutObject::kPortalObject, {400, 200, 200, 100});
    LayoutObject* picture = layout.AddObject(LayoutObject::kGraphicObject, {400, 320, 40, 40});
    LayoutObject* chart = external(ExternalLayoutObject::kChartType);
    LayoutObject* web = external(ExternalLayoutObject::kWebViewerType);
    LayoutObject* firstGroup = layout.AddObject(LayoutObject::kGroupObject, {20, 500, 40, 40});
    LayoutObject* secondGroup = layout.AddObject(LayoutObject::kGroupObject, {80, 500, 40, 40});
    LayoutObject* rectangle = layout.AddObject(LayoutObject::kRectangleObject, {140, 500, 40, 40});
    LayoutObject* oval = layout.AddObject(LayoutObject::kOvalObject, {200, 500, 40, 40});
    LayoutObject* noAction = button(0);
    LayoutObject* disabledScript = button(-1);
    LayoutObject* goToLayout = button(Quarn::ScriptStepID::kGoToLayout);
    ASSERT_TRUE(portal && picture && chart && web && firstGroup && secondGroup && rectangle && oval && noAction &&
                disabledScript && goToLayout);

    struct Case {
        const char* what;
        std::initializer_list<LayoutObject*> selected;
        LayoutObject* clicked;
        int16_t part;
        UINT objectDefault; // what the clicked object's kind offers as default
        std::vector<int> submenus;
        std::vector<int> noSubmenus;
        UINT actionMark; // marked in the Button Action submenu; 0: no such submenu
    };
    const Case cases[] = {
        {"a portal", {portal}, portal, -1, 51172, {10230, 182, 184, 180}, {10231}, 0},
        {"a chart", {chart}, chart, -1, 51346, {10230}, {}, 0},
        {"a web viewer", {web}, web, -1, 51313, {10230}, {}, 0},
        {"a picture", {picture}, picture, -1, 51426, {184, 180}, {182}, 0},
        {"a part, the portal clicked", {portal}, portal, 0, 51172, {10230, 182}, {184, 180, 33}, 0},
        {"two groups", {firstGroup, secondGroup}, nullptr, -1, 0, {10230}, {182, 184, 180}, 0},
        {"two shapes", {rectangle, oval}, nullptr, -1, 0, {182, 184, 180}, {33}, 0},
        {"a button without action", {noAction}, noAction, -1, 0, {33}, {}, 51438},
        {"a button with a disabled Perform Script", {disabledScript}, disabledScript, -1, 0, {}, {}, 51440},
        {"a button going to a layout", {goToLayout}, goToLayout, -1, 0, {}, {}, 51439},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectOnly(c.selected);
        Window()->SetSelectedPartIndex(c.part);
        if (c.clicked) { EXPECT_EQ(DefaultCommandForObject(*c.clicked), c.objectDefault); }
        const std::unique_ptr<XMenu> menu =
            BuildLayoutContextMenu(*Window(), c.clicked ? c.clicked->GetKey() : LayoutObject::kNoObjectKey);
        if (c.part >= 0) {
            EXPECT_EQ(menu->GetDefaultCommand(), 51262u) << "Part Setup";
            EXPECT_FALSE(StateOf(*menu, 57635)) << "only the part's menu";
        } else if (c.objectDefault) {
            // The default stands only in a menu that offers it.
            const bool offered = StateOf(*menu, c.objectDefault).has_value();
            EXPECT_EQ(offered, c.objectDefault == 51426 || IsCommandEnabled(Window(), c.objectDefault, false));
            EXPECT_EQ(menu->GetDefaultCommand(), offered ? c.objectDefault : 0u);
        } else {
            EXPECT_EQ(menu->GetDefaultCommand(), 0u);
        }
        for (int id : c.submenus)
            EXPECT_NE(menu->FindSubMenu(id), nullptr) << id;
        for (int id : c.noSubmenus)
            EXPECT_EQ(menu->FindSubMenu(id), nullptr) << id;
        // The selection uses no named style: No Style is marked.
        if (XMenu* styles = menu->FindSubMenu(10230)) { EXPECT_TRUE(styles->IsCommandChecked(51420)); }
        XMenu* action = menu->FindSubMenu(10231);
        ASSERT_EQ(action != nullptr, c.actionMark != 0);
        if (action) {
            for (UINT command : {51438u, 51439u, 51440u})
                EXPECT_EQ(action->IsCommandChecked(command), command == c.actionMark) << command;
        }
    }
    Window()->SetSelectedPartIndex(-1);

    // A style filled with a picture of the file's library offers its export.
    Quarn::OVStyle::Image library;
    library.type = Quarn::OVStyle::kLibraryPicture;
    library.pictureKey = 1;
    oval->EditOwnStyle().Set(Quarn::OVStyle::kBackgroundImage, std::vector<Quarn::OVStyle::Image>{library});
    for (LayoutObject* shown : {oval, rectangle}) {
        SelectOnly({shown});
        const std::unique_ptr<XMenu> menu = BuildLayoutContextMenu(*Window(), shown->GetKey());
        EXPECT_EQ(StateOf(*menu, 51427).has_value(), shown == oval);
    }
}

// Named styles run the commands of one block: a style whose index lies beyond
// it is not listed, and the ones the selection uses are marked.
TEST_F(LayoutContextMenu, TheStyleSubmenuListsNoStyleBeyondTheCommandBlock) {
    XMenu styles(10230);
    const OfferedNamedStyle offered[] = {
        {300, u"Far", true}, {255, u"Last & Best", true}, {0, u"First", false}, {256, u"Beyond", false}};
    const std::vector<uint32_t> marked = AppendNamedStyleItems(styles, offered);
    ASSERT_EQ(styles.GetItemCount(), 2);
    EXPECT_EQ(styles.GetItemCommand(0), 0x9C00u);
    EXPECT_EQ(styles.GetItemCommand(1), 0x9CFFu);
    EXPECT_EQ(styles.GetItemText(1), u"Last && Best");
    EXPECT_EQ(marked, std::vector<uint32_t>{0x9CFF});
    EXPECT_TRUE(styles.IsCommandChecked(0x9CFF));
    EXPECT_FALSE(styles.IsCommandChecked(0x9C00));
}

} // namespace
