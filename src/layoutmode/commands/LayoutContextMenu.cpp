/*
 * Builds the context menu of a window in layout mode, shows it and sends the chosen command to the
 * main window. BuildLayoutContextMenu looks at the selected part, the selected objects, the
 * clicked object and the active text, and has a MenuBuilder fill one menu by one of its five Build
 * methods. While items are appended, the builder notes which to check and which is the default.
 * Trimming, enabling and Finish then follow in that order, because the checks and the default are
 * applied to items that already have their state. ShowLayoutContextMenu wraps this with the click
 * point, paste placement and tracking, and the keyboard and right-click entries lead into it.
 */
#include "layoutmode/commands/LayoutContextMenu.h"
#include "layoutmode/inspector/PropertyManagers.h"

#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "layoutmode/commands/ContextMenuCommands.h"
#include "ui/dialogs/MenuItems.h"
#include "entry/SpellCommands.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/ScriptStep.h"
#include "win/AfxApp.h"
#include "win/AfxWin.h"

#include <algorithm>
#include <variant>
#include <vector>

using Quarn::LayoutObject;

namespace {

// The program's menus, through the answer the command subsystem installs.
bool MenuSetOffers(uint32_t command) {
    // With no command subsystem installed the answer is false, so AppendFromMenuBar and
    // AppendWithResourceTitle add nothing.
    ContextMenuCommands* menus = GetContextMenuCommands();
    return menus && menus->IsCommandInMenuSet(command);
}

uint32_t MenuCommandNumber(uint32_t command) {
    // An unchanged number means the command has no replacement; AppendWithResourceTitle relies on
    // that comparison.
    ContextMenuCommands* menus = GetContextMenuCommands();
    return menus ? menus->MapCommandID(command) : command;
}

void AddItemFromMenuBar(XMenu& menu, uint32_t command) {
    if (ContextMenuCommands* menus = GetContextMenuCommands())
        menus->AddCommandItemFromMenuBar(menu, command);
}

constexpr int32_t kTexts = 329;
constexpr int kBaseMenu = 39, kStyleMenu = 10230, kButtonActionMenu = 10231;
constexpr int kArrangeMenu = 182, kAlignMenu = 184, kSizeMenu = 180, kTextObjectMenu = 33;
// The object menu of the menu resources, shown under its own number with its
// last three items opening the three menus after it.
constexpr int kObjectMenu = 15, kObjectMenuCopy = 139, kFirstObjectSubmenu = 163;
// The menu whose texts name the commands the menu bar in force may not show.
constexpr int kContextTextsMenu = 39;
constexpr UINT kCut = 57635, kCopy = 57634, kPaste = 57637;
constexpr UINT kPartSetup = 51262, kNoStyle = 51420, kExportPictures = 51426, kExportStyleImage = 51427;
constexpr UINT kButtonNoAction = 51438, kButtonScript = 51439, kButtonEditAction = 51440;
constexpr UINT kPortalSetup = 51172, kTabSetup = 51303, kWebViewerSetup = 51313, kChartSetup = 51346;
constexpr UINT kSlideSetup = 51432, kPopoverSetup = 51434, kPopoverSettings = 51435;
// Types of the selection mask whose objects the arrange submenus apply to.
constexpr uint32_t kArrangedKinds = 0x2F6FE, kGroupedKinds = 0x2F6E6, kTextKinds = 0x6;
// Tab panels, slide panels and button bars.
constexpr uint32_t kPanelKinds = 0x61000;

// A command with the number of its title in the string list kTexts.
struct Item {
    UINT command;
    int32_t text;
};

// The object commands, each shown only when it can run now.
constexpr Item kLayoutObjectCommands[] = {{kPortalSetup, 1028}, {kTabSetup, 1029}, {kSlideSetup, 1030},
                                          {kPopoverSettings, 1032}, {51168, 1027}, {51167, 1026},
                                          {kPopoverSetup, 1031}};

Quarn::unistring Text(int32_t id) {
    return XGetResString(kTexts, id);
}

// The enabling and the chosen command go to this same window, so the state an item shows comes
// from the target that will receive it.
CWnd* CommandTarget() {
    return AfxGetMainWnd();
}

/// The command's state as its enabling gives it now.
bool IsCommandEnabled(UINT command) {
    // Asks through a throwaway menu with one untitled item: the command's update handler sets that
    // item's state, which is then read back. Nothing is added to the menu being built. Without a
    // main window the command counts as disabled.
    CWnd* target = CommandTarget();
    if (!target) return false;
    XMenu probe(0);
    probe.AppendItem(command, u"");
    XMenuCmdUI ui(probe, command);
    ui.DoUpdate(target, TRUE);
    return probe.IsCommandEnabled(command);
}

void UpdateStates(XMenu& menu) {
    CWnd* target = CommandTarget();
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        // An item that opens a submenu has no state of its own to ask for here; its items are
        // updated instead, to whatever depth.
        if (XMenu* sub = menu.GetSubMenuAt(i)) {
            UpdateStates(*sub);
            continue;
        }
        const UINT command = menu.GetItemCommand(i);
        // Command 0 is a separator.
        if (!command) continue;
        // With nobody to run the commands, the items stay visible but greyed.
        if (!target) {
            menu.EnableCommand(command, false);
            continue;
        }
        XMenuCmdUI ui(menu, command);
        ui.DoUpdate(target, TRUE);
    }
}

bool EndsInSeparator(const XMenu& menu) {
    const int count = menu.GetItemCount();
    // An empty menu counts as ending in a separator, which keeps AppendSeparatorUnlessDoubled from
    // opening a menu with one. A submenu item is told apart by its submenu, not by its command
    // number.
    return count == 0 || (menu.GetItemCommand(count - 1) == 0 && !menu.GetSubMenuAt(count - 1));
}

void AppendSeparatorUnlessDoubled(XMenu& menu) {
    if (!EndsInSeparator(menu)) menu.AppendSeparator();
}

/// The item with the text the menus give it; none when no menu names the
/// command or the custom menu set in force leaves it out.
void AppendFromMenuBar(XMenu& menu, UINT command) {
    if (!MenuSetOffers(command)) return;
    const Quarn::unistring text = XCommandTextFromMenus(command, kContextTextsMenu);
    if (!text.empty()) menu.AppendItem(command, text);
}

/// A command of the context menus' own (the picture exports): the menus'
/// words for it, else its default title.
void AppendContextCommand(XMenu& menu, UINT command) {
    // AppendFromMenuBar does not report whether it added anything, so the item count before and
    // after tells.
    const int before = menu.GetItemCount();
    AppendFromMenuBar(menu, command);
    if (menu.GetItemCount() == before) AddItemFromMenuBar(menu, command);
}

/// The command under its title of the context menus; a custom menu set in
/// force that lacks it leaves it out, one that puts an item of its own in its
/// place shows that item.
void AppendWithResourceTitle(XMenu& menu, UINT command, int32_t text) {
    if (!MenuSetOffers(command)) return;
    // A different number means the menu set has put another item in this place, so the resource
    // title would not fit it.
    if (MenuCommandNumber(command) != command) {
        AddItemFromMenuBar(menu, command);
        return;
    }
    menu.AppendItem(command, Text(text));
}

/// Each command that can run now; with `separatorAfter`, a separator after
/// them when any was added.
void AppendEnabledCommandItems(XMenu& menu, std::initializer_list<Item> items, bool separatorAfter) {
    // The count decides on the separator: if the menu had 5 items and none of the given commands
    // is enabled, it still has 5 and no separator follows.
    const int before = menu.GetItemCount();
    for (const Item& item : items)
        if (IsCommandEnabled(item.command)) AppendWithResourceTitle(menu, item.command, item.text);
    if (separatorAfter && menu.GetItemCount() > before) menu.AppendSeparator();
}

void AppendCutCopyPaste(XMenu& menu) {
    AppendFromMenuBar(menu, kCut);
    AppendFromMenuBar(menu, kCopy);
    AppendFromMenuBar(menu, kPaste);
}

// The pointers are borrowed from the layout's object store and come in store order. They hold as
// long as the store keeps the objects; a null layout gives an empty list.
std::vector<const LayoutObject*> SelectedObjects(const Quarn::OVLayout* layout) {
    std::vector<const LayoutObject*> selected;
    if (layout)
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) selected.push_back(object.get());
    return selected;
}

uint32_t TypeMask(const std::vector<const LayoutObject*>& objects) {
    // One bit per object type present, so types 1 and 2 together give 0x6. Types outside 0 to 31
    // are skipped, since shifting a 32-bit value that far is undefined.
    uint32_t mask = 0;
    for (const LayoutObject* object : objects)
        if (object->GetType() >= 0 && object->GetType() < 32) mask |= 1u << object->GetType();
    return mask;
}

bool IsLibraryPicture(const Quarn::OVStyle::Value& value) {
    using S = Quarn::OVStyle;
    // A style value can hold one image or a list of them; one library picture in the list is
    // enough. Values of other kinds count as none.
    if (const auto* image = std::get_if<S::Image>(&value)) return image->type == S::kLibraryPicture;
    if (const auto* images = std::get_if<std::vector<S::Image>>(&value))
        return std::any_of(images->begin(), images->end(),
                           [](const S::Image& image) { return image.type == S::kLibraryPicture; });
    return false;
}

bool UsesLibraryPicture(const Quarn::OVStyle& style) {
    bool found = false;
    // The callback cannot stop the walk, so once a picture is found it merely skips the test for
    // the remaining values.
    style.ForEachValue([&](Quarn::OVStyle::Component, Quarn::OVStyle::State, Quarn::OVStyle::Property,
                           const Quarn::OVStyle::Value& value) { found = found || IsLibraryPicture(value); });
    return found;
}

// Copies titles, commands and submenus at every depth, and keeps the submenus' numbers. Check
// marks and enabled states are not carried over; the enabling pass gives the copied items theirs.
// The submenu test comes first, so that what has neither submenu nor command is a separator.
std::unique_ptr<XMenu> CloneMenu(const XMenu& source, int menuId) {
    auto copy = std::make_unique<XMenu>(menuId, source.GetTitle());
    for (int i = 0; i < source.GetItemCount(); ++i) {
        if (const XMenu* sub = source.GetSubMenuAt(i))
            copy->AppendSubMenu(CloneMenu(*sub, sub->GetMenuId()));
        else if (const UINT command = source.GetItemCommand(i))
            copy->AppendItem(command, source.GetItemText(i));
        else
            copy->AppendSeparator();
    }
    return copy;
}

/// A context menu in the making: the items marked and the default one are set
/// once the enabling has given every item its state.
class MenuBuilder {
public:
    // The selection is read once, here. Members are initialized in the order they are declared, so
    // mLayout must stay declared before mSelected, which is computed from it.
    MenuBuilder(OVDocWindow& window, XMenu& menu)
        : mWindow(window), mMenu(menu), mLayout(window.GetLayout()), mSelected(SelectedObjects(mLayout)) {}

    void BuildPartMenu();
    void BuildObjectMenu(const LayoutObject& clicked);
    void BuildSelectionMenu();
    void BuildEmptyAreaMenu();
    void BuildTextEditingMenu();
    /// The marks and the default item, after the enabling set the states.
    void Finish();

    const std::vector<const LayoutObject*>& Selected() const { return mSelected; }

private:
    /// The style of what is selected: the part, the one object, or with
    /// nothing selected the layout's background.
    bool SelectionStyleUsesLibraryPicture() const;
    void AppendSubmenu(int menuId, int32_t title);
    void AppendStyleSubmenu(int32_t title);
    void AppendLayoutObjectCommands(bool withExtras);
    void AppendButtonActionSubmenu();
    void AppendObjectMenuItems(bool leaveOutArrange, bool leaveOutGrouping, bool withTextObjectMenu);
    void AppendObjectMenuCopy();
    void Mark(XMenu& menu, UINT command) { mMarks.emplace_back(&menu, command); }

    OVDocWindow& mWindow;
    XMenu& mMenu;
    const Quarn::OVLayout* mLayout;
    std::vector<const LayoutObject*> mSelected;
    // Menus and commands to check in Finish. The pointers stay good after a submenu is handed to
    // mMenu, because moving a unique_ptr does not move the menu it owns.
    std::vector<std::pair<XMenu*, UINT>> mMarks;
    // 0 means no default item.
    UINT mDefault{0};
};

bool MenuBuilder::SelectionStyleUsesLibraryPicture() const {
    if (!mLayout) return false;
    const int16_t part = mWindow.GetSelectedPartIndex();
    // A selected part comes before the objects, as it does in BuildLayoutContextMenu. An index
    // without a part in the list gives false.
    if (part >= 0) {
        const Quarn::LayoutPart* selectedPart = mLayout->GetPartList().GetPart(part);
        return selectedPart && UsesLibraryPicture(selectedPart->GetStyle());
    }
    if (mSelected.empty()) return UsesLibraryPicture(mLayout->GetBackgroundStyle());
    return mSelected.size() == 1 && UsesLibraryPicture(mSelected.front()->GetOwnStyle());
}

// The submenu's items are its template's; its title is the given text.
void MenuBuilder::AppendSubmenu(int menuId, int32_t title) {
    // When no menu can be created for the number, the submenu is left out rather than shown empty.
    std::unique_ptr<XMenu> submenu = XMenu::Create(menuId);
    if (!submenu) return;
    submenu->SetTitle(Text(title));
    mMenu.AppendSubMenu(std::move(submenu));
}

void MenuBuilder::AppendStyleSubmenu(int32_t title) {
    auto submenu = std::make_unique<XMenu>(kStyleMenu, Text(title));
    // The reference stays usable until the end, after the unique_ptr has been filled and moved.
    XMenu& styles = *submenu;
    styles.AppendItem(kNoStyle, Text(268));
    // The styles the selection can take, numbered as the inspector's style
    // list numbers them: the command applies the entry's style.
    std::vector<OfferedNamedStyle> offered;
    bool named = false;
    // The list is the one of the selection as it is now, the click's object selected.
    SelectionPropMgr& props = mWindow.GetSelectionPropMgr();
    if (mLayout) props.Update(LayoutObject::kNoObjectKey, false);
    for (const CustomStyleCommand& entry : props.GetCustomStyleCommands()) {
        if (entry.isSeparator || entry.isDefault || entry.command < int32_t(kFirstNamedStyleCommand) ||
            entry.command >= int32_t(kFirstNamedStyleCommand + kNamedStyleCommandCount))
            continue;
        // Turns the inspector's command into an index within the block, which
        // AppendNamedStyleItems turns back into a command: 0x9C05 becomes index 5 and then 0x9C05
        // again. The filter above guarantees that the subtraction cannot wrap below zero and that
        // the index stays under 0x100.
        offered.push_back({uint32_t(entry.command) - kFirstNamedStyleCommand, entry.title, entry.isChecked});
        named = named || entry.isChecked;
    }
    // With no listed style in use, the entry for no style carries the mark instead.
    if (!named) Mark(styles, kNoStyle);
    // AppendNamedStyleItems has already checked these items; marking them too makes Finish check
    // them again after the enabling pass, which may touch the check.
    for (UINT used : AppendNamedStyleItems(styles, offered))
        Mark(styles, used);
    mMenu.AppendSubMenu(std::move(submenu));
    mMenu.AppendSeparator();
}

void MenuBuilder::AppendLayoutObjectCommands(bool withExtras) {
    // The separator at the end depends on whether anything was added by the steps between, the
    // button submenu included.
    const int before = mMenu.GetItemCount();
    for (const Item& item : kLayoutObjectCommands)
        if (IsCommandEnabled(item.command)) AppendWithResourceTitle(mMenu, item.command, item.text);
    AppendButtonActionSubmenu();
    AppendEnabledCommandItems(mMenu, {{kWebViewerSetup, 1033}, {kChartSetup, 1034}}, false);
    if (withExtras)
        for (UINT command : {51403u, 51164u, 51165u})
            if (IsCommandEnabled(command)) AppendFromMenuBar(mMenu, command);
    if (mMenu.GetItemCount() > before) AppendSeparatorUnlessDoubled(mMenu);
}

/// The one selected button's action, marked: a button alone, or a button bar
/// with one of its segments.
void MenuBuilder::AppendButtonActionSubmenu() {
    // The submenu applies to exactly two selections. One selected object that is a button
    // qualifies, and so does a button bar together with one object whose parent is a button bar.
    // Two segments without their bar count as bars 0 and segments 2, so they get no submenu.
    if (!mLayout) return;
    const Quarn::LayoutObjectStore& store = mLayout->GetObjectStore();
    int32_t buttons = 0, bars = 0, segments = 0;
    for (const LayoutObject* object : mSelected) {
        if (object->IsButton()) ++buttons;
        if (object->GetType() == LayoutObject::kButtonBarObject) ++bars;
        // An object may have no parent in the store, so the result is tested before its type is
        // read.
        const LayoutObject* parent = store.Get(object->GetParentKey());
        if (parent && parent->GetType() == LayoutObject::kButtonBarObject) ++segments;
    }
    const bool oneButton = mSelected.size() == 1 && buttons == 1;
    const bool barWithSegment = mSelected.size() == 2 && bars == 1 && segments == 1;
    if (!oneButton && !barWithSegment) return;
    const LayoutObject* button = nullptr;
    // Takes the first selected button in store order; if none of the selected objects is a button,
    // the submenu is dropped.
    for (const LayoutObject* object : mSelected)
        if (!button && object->IsButton()) button = object;
    if (!button) return;
    auto submenu = std::make_unique<XMenu>(kButtonActionMenu, Text(1059));
    submenu->AppendItem(kButtonNoAction, Text(1060));
    submenu->AppendSeparator();
    submenu->AppendItem(kButtonScript, Text(1061));
    submenu->AppendItem(kButtonEditAction, Text(1062));
    const Quarn::ScriptStep* step = Quarn::GetButtonScriptStep(*button);
    // A button without a script step counts as action 0, which marks kButtonNoAction.
    Mark(*submenu, ButtonActionMark(step ? step->GetStepID() : 0));
    mMenu.AppendSubMenu(std::move(submenu));
}

// The object menu of the resources under its own number, its last three
// items opening menus 163 to 165; nothing when the resources have none.
void MenuBuilder::AppendObjectMenuCopy() {
    const std::unique_ptr<XMenu> source = XMenu::Create(kObjectMenu);
    if (!source) return;
    XMenu copy(kObjectMenuCopy, source->GetTitle());
    const int count = source->GetItemCount();
    for (int i = 0; i < count; ++i) {
        // Counts from the end, 1 being the last item, so the replacement does not depend on the
        // menu's length. With 10 items, i = 7 gives 3 and opens menu 163, i = 8 gives 2 and opens
        // 164, and i = 9 gives 1 and opens 165.
        const int fromEnd = count - i;
        std::unique_ptr<XMenu> replacement =
            fromEnd <= 3 ? XMenu::Create(kFirstObjectSubmenu + 3 - fromEnd) : std::unique_ptr<XMenu>();
        // The replacement takes over the title of the item it stands for. If its menu cannot be
        // created, the item is copied as it is by the branches below.
        if (replacement) {
            replacement->SetTitle(source->GetItemText(i));
            copy.AppendSubMenu(std::move(replacement));
        } else if (const XMenu* sub = source->GetSubMenuAt(i)) {
            copy.AppendSubMenu(CloneMenu(*sub, sub->GetMenuId()));
        } else if (const UINT command = source->GetItemCommand(i)) {
            copy.AppendItem(command, source->GetItemText(i));
        } else {
            copy.AppendSeparator();
        }
    }
    // If the call below adds nothing, this separator is left at the end and TrimSeparators removes
    // it.
    AppendSeparatorUnlessDoubled(mMenu);
    if (ContextMenuCommands* menus = GetContextMenuCommands())
        (void)menus->AppendSubmenuFromMenuSet(mMenu, copy, false, -1);
}

void MenuBuilder::AppendObjectMenuItems(bool leaveOutArrange, bool leaveOutGrouping, bool withTextObjectMenu) {
    if (withTextObjectMenu) {
        std::unique_ptr<XMenu> text = XMenu::Create(kTextObjectMenu);
        // Without a resource for this menu, a one-item submenu stands in, so the entry is still
        // there.
        if (!text) {
            text = std::make_unique<XMenu>(kTextObjectMenu);
            text->AppendItem(51221, Text(1013));
        }
        text->SetTitle(Text(1020));
        mMenu.AppendSubMenu(std::move(text));
        mMenu.AppendSeparator();
    }
    AppendStyleSubmenu(1037);
    AppendEnabledCommandItems(mMenu, {{51221, 1013}}, true);
    AppendLayoutObjectCommands(false);
    AppendEnabledCommandItems(mMenu, {{51315, 1035}, {51320, 1036}}, true);
    if (mSelected.empty()) return;
    // The two flags cover different submenus: leaveOutGrouping drops kArrangeMenu, while
    // leaveOutArrange drops both kAlignMenu and kSizeMenu.
    if (!leaveOutGrouping) AppendSubmenu(kArrangeMenu, 1014);
    if (!leaveOutArrange) {
        AppendSubmenu(kAlignMenu, 1015);
        AppendSubmenu(kSizeMenu, 1016);
    }
    AppendObjectMenuCopy();
}

void MenuBuilder::BuildPartMenu() {
    AppendWithResourceTitle(mMenu, kPartSetup, 1041);
    // Set even if the menu set left the item out; Finish ignores a default the menu does not have.
    mDefault = kPartSetup;
    if (SelectionStyleUsesLibraryPicture()) {
        mMenu.AppendSeparator();
        AppendContextCommand(mMenu, kExportStyleImage);
    }
    mMenu.AppendSeparator();
    AppendStyleSubmenu(1039);
    AppendSubmenu(kArrangeMenu, 1014);
}

void MenuBuilder::BuildObjectMenu(const LayoutObject& clicked) {
    const int32_t type = clicked.GetType();
    // The formatting bar shows the object's settings.
    mWindow.SetPendingUpdates(0x20);
    AppendCutCopyPaste(mMenu);
    // Only a clicked graphic object gets the picture export, which DefaultCommandForObject also
    // makes its default.
    if (type == LayoutObject::kGraphicObject) {
        mMenu.AppendSeparator();
        AppendContextCommand(mMenu, kExportPictures);
    }
    if (SelectionStyleUsesLibraryPicture()) {
        AppendSeparatorUnlessDoubled(mMenu);
        AppendContextCommand(mMenu, kExportStyleImage);
    }
    mMenu.AppendSeparator();
    // These three types get no kArrangeMenu submenu, while the align and size submenus stay.
    const bool leaveOutGrouping = type == LayoutObject::kGraphicObject || type == LayoutObject::kLineObject ||
                                  type == LayoutObject::kButtonBarObject;
    const bool textObject = type == LayoutObject::kFieldObject || type == LayoutObject::kTextObject ||
                            type == LayoutObject::kButtonObject || type == LayoutObject::kPopoverButtonObject;
    AppendObjectMenuItems(false, leaveOutGrouping, textObject);
    mDefault = DefaultCommandForObject(clicked);
}

void MenuBuilder::BuildSelectionMenu() {
    // The mask joins the types of the whole selection, so one object of a fitting kind is enough
    // to bring in a submenu.
    const uint32_t mask = TypeMask(mSelected);
    AppendCutCopyPaste(mMenu);
    if ((mask & kPanelKinds) && SelectionStyleUsesLibraryPicture()) {
        mMenu.AppendSeparator();
        AppendContextCommand(mMenu, kExportStyleImage);
    }
    mMenu.AppendSeparator();
    // The masks differ in bits 3 and 4. A selection of just types 3 and 4 has mask 0x18: it meets
    // kArrangedKinds but not kGroupedKinds, so it gets the align and size submenus without
    // kArrangeMenu. Adding a type 2 object makes it 0x1C, which meets all three masks, so
    // kArrangeMenu and the text submenu appear as well.
    AppendObjectMenuItems((mask & kArrangedKinds) == 0, (mask & kGroupedKinds) == 0, (mask & kTextKinds) != 0);
    // The later one wins.
    for (UINT command : {kChartSetup, kWebViewerSetup})
        if (ContainsCommand(mMenu, command)) mDefault = command;
}

void MenuBuilder::BuildEmptyAreaMenu() {
    // Of the clipboard commands just Paste is offered, as this menu has no selected object to act
    // on in the usual case.
    AppendFromMenuBar(mMenu, kPaste);
    if (SelectionStyleUsesLibraryPicture()) {
        mMenu.AppendSeparator();
        AppendContextCommand(mMenu, kExportStyleImage);
    }
    mMenu.AppendSeparator();
    AppendStyleSubmenu(1038);
    mMenu.AppendSeparator();
    // This is the one caller that asks for the extra commands.
    AppendLayoutObjectCommands(true);
}

void MenuBuilder::BuildTextEditingMenu() {
    // The word at the caret, where the click put it, with its suggestions.
    (void)AppendSpellingContextItemsAtCaret(&mWindow, mMenu);
    AppendCutCopyPaste(mMenu);
    mMenu.AppendSeparator();
    if (ContextMenuCommands* menus = GetContextMenuCommands()) menus->AppendTextFormatSubmenus(mMenu);
}

void MenuBuilder::Finish() {
    for (auto& [menu, command] : mMarks)
        menu->CheckCommand(command, true);
    // The default command may be missing because it cannot run now or the menu set lacks it; the
    // menu then has no bold item.
    if (mDefault && mMenu.HasCommand(mDefault)) mMenu.SetDefaultCommand(mDefault);
}

/// Leading separators and doubled or trailing ones go.
void TrimSeparators(XMenu& menu) {
    // Starting as if a separator came before makes a leading one count as doubled.
    bool previousWasSeparator = true;
    for (int i = 0; i < menu.GetItemCount();) {
        const bool separator = menu.GetItemCommand(i) == 0 && !menu.GetSubMenuAt(i);
        if (separator && previousWasSeparator) {
            // The index stays put after a deletion, since the next item has moved into this
            // position. Separator, A, separator, separator, B, separator becomes A, separator, B,
            // separator here, and the loop below takes the last one. Submenus are not trimmed.
            menu.DeleteItemAt(i);
            continue;
        }
        previousWasSeparator = separator;
        ++i;
    }
    // The count must be tested first: EndsInSeparator is also true for an empty menu, and the
    // deletion would then use index -1.
    while (menu.GetItemCount() > 0 && EndsInSeparator(menu))
        menu.DeleteItemAt(menu.GetItemCount() - 1);
}

} // namespace

std::vector<uint32_t> AppendNamedStyleItems(XMenu& submenu, std::span<const OfferedNamedStyle> styles) {
    // Sorts pointers into the caller's styles, so the names are not copied and the caller's order
    // is untouched.
    std::vector<const OfferedNamedStyle*> listed;
    for (const OfferedNamedStyle& style : styles)
        // A style beyond the command range would run another's command.
        if (style.index < kNamedStyleCommandCount) listed.push_back(&style);
    // Stable, so that of two styles with the same index the one given first comes first and is the
    // one kept below.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const OfferedNamedStyle* a, const OfferedNamedStyle* b) { return a->index < b->index; });
    std::vector<uint32_t> used;
    for (const OfferedNamedStyle* style : listed) {
        const UINT command = kFirstNamedStyleCommand + style->index;
        // Skips a repeated index, and also a command the submenu already had when it was passed
        // in.
        if (submenu.HasCommand(command)) continue;
        // In a Windows menu a single ampersand marks the access key, so a name such as R&D needs
        // R&&D to be shown in full.
        submenu.AppendItem(command, XDoubleAmpersands(style->name));
        if (style->used) {
            submenu.CheckCommand(command, true);
            used.push_back(command);
        }
    }
    return used;
}

uint32_t ButtonActionMark(int32_t action) {
    // The sign plays no part: 1 and -1 both mark kButtonEditAction, while 5 and -5 both mark
    // kButtonScript.
    const int32_t magnitude = action < 0 ? -action : action;
    return magnitude == 0 ? kButtonNoAction : magnitude == 1 ? kButtonEditAction : kButtonScript;
}

uint32_t DefaultCommandForObject(const LayoutObject& object) {
    switch (object.GetType()) {
    case LayoutObject::kGraphicObject:
        return kExportPictures;
    case LayoutObject::kPortalObject:
        return kPortalSetup;
    case LayoutObject::kTabPanelObject:
        return kTabSetup;
    case LayoutObject::kExternalObject: {
        // An object of this type that is not an ExternalLayoutObject gives null and so has no
        // default. The same holds for one that is neither a chart nor a web viewer.
        const auto* external = dynamic_cast<const Quarn::ExternalLayoutObject*>(&object);
        if (external && external->IsChart()) return kChartSetup;
        if (external && external->IsWebViewer()) return kWebViewerSetup;
        return 0;
    }
    case LayoutObject::kPopoverButtonObject:
        return kPopoverSetup;
    case LayoutObject::kPopoverObject:
        return kPopoverSettings;
    case LayoutObject::kSlidePanelObject:
        return kSlideSetup;
    default:
        return 0;
    }
}

std::unique_ptr<XMenu> BuildLayoutContextMenu(OVDocWindow& window, const Quarn::KTAbstractKey& clicked) {
    auto menu = std::make_unique<XMenu>(kBaseMenu);
    MenuBuilder builder(window, *menu);
    const Quarn::OVLayout* layout = window.GetLayout();
    const std::vector<const LayoutObject*>& selected = builder.Selected();
    // Null for an empty key, for a key the store does not know and for a window without a layout.
    const LayoutObject* clickedObject = layout && !clicked.IsEmpty() ? layout->GetObjectStore().Get(clicked) : nullptr;
    const Quarn::ActiveObjectBase* active = window.GetActiveObject();
    // The order of the tests decides when several apply: a selected part wins over objects, and
    // objects win over text being edited. A single selected object without a clicked one does not
    // get the object menu; it falls through to the text or the empty-area menu.
    if (window.GetSelectedPartIndex() >= 0) {
        builder.BuildPartMenu();
    } else if (selected.size() >= 2) {
        builder.BuildSelectionMenu();
    } else if (selected.size() == 1 && clickedObject) {
        builder.BuildObjectMenu(*clickedObject);
    } else if (active && active->GetKind() == Quarn::ActiveObjectBase::kTextKind) {
        builder.BuildTextEditingMenu();
    } else {
        builder.BuildEmptyAreaMenu();
    }
    TrimSeparators(*menu);
    UpdateStates(*menu);
    // Has to follow UpdateStates, and builder must still exist, as it holds the marks and the
    // default.
    builder.Finish();
    return menu;
}

void ShowLayoutContextMenu(OVDocWindow& window, const Quarn::KTAbstractKey& clicked, Quarn::CoordPoint point) {
    // Pending updates are carried out first, so the menu is built from the window's settled state.
    // The click point is then stored before the paste series is started at it.
    window.FlushPendingUpdates();
    window.GetOperations().SetLastClickPoint(point);
    // The menu's Paste puts the objects where the menu was opened.
    if (SelectionViewManager* selection = window.GetSelectionViewManager())
        selection->GetPastePlacement().StartSeriesAtClick();
    const std::unique_ptr<XMenu> menu = BuildLayoutContextMenu(window, clicked);
    window.UpdateViewsNow(false);
    // By now the click point and the paste placement have changed, and they stay changed even if
    // no menu can be shown or the user dismisses it.
    CWnd* target = CommandTarget();
    if (!target || !target->GetSafeHwnd()) return;
    const UINT chosen = menu->Track(target->GetSafeHwnd());
    // Track gives 0 when nothing was chosen. WM_COMMAND carries the command in the low word of
    // wParam, with the high word and lParam 0 for a menu item, so command numbers must fit 16
    // bits. SendMessageW returns after the command has been handled.
    if (chosen) ::SendMessageW(target->GetSafeHwnd(), WM_COMMAND, chosen, 0);
}

void ShowLayoutContextMenuFromKeyboard(OVDocWindow& window) {
    const Quarn::CoordPoint anchor = window.GetOperations().GetLastClickPoint();
    // If a link of this chain is missing, the view is null, the search is skipped and the menu
    // opens as for a click on no object.
    const DocViewController* controller = window.GetDocViewController();
    const ProLayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
    LayoutView* view = layout ? layout->GetLayoutView() : nullptr;
    const Quarn::OVLayout* shown = window.GetLayout();
    // The frontmost object whose view holds the point; the selection's marks
    // drawn over the objects take no part.
    const LayoutObject* clicked = nullptr;
    if (view && shown) {
        const auto& objects = shown->GetObjectStore();
        // Runs from the last object to the first and stops at the first hit. Testing i before
        // lowering it keeps the unsigned index from wrapping: with 3 objects the body sees 2, 1,
        // 0.
        for (size_t i = objects.GetCount(); i-- > 0 && !clicked;) {
            const LayoutObject* object = objects.GetAt(i);
            LayoutObjectView* objectView = object ? view->FindViewForObjectKey(object->GetKey(), 1, false) : nullptr;
            IView* parent = objectView ? objectView->GetParent() : nullptr;
            // The frame is relative to the parent view, so it is converted to the layout view's
            // coordinates, in which the anchor is given.
            if (parent && parent->GetBoundingRectOfRectInTermsOfView(objectView->GetFrame(), view).Contains(anchor))
                clicked = object;
        }
    }
    // The object found is passed on but not selected here, so which menu appears still depends on
    // the selection as it stands.
    ShowLayoutContextMenu(window, clicked ? clicked->GetKey() : LayoutObject::kNoObjectKey, anchor);
}

void HandleContextClick(OVDocWindow& window, Quarn::CoordPoint point, int32_t) {
    // No object key is passed, yet a selected part or several selected objects still bring up
    // their own menus, since those do not depend on the click.
    if (window.GetUserMode() == Quarn::DataEntryView::kLayoutMode)
        ShowLayoutContextMenu(window, LayoutObject::kNoObjectKey, point);
    else
        (void)window.ShowContextMenu(point);
}
