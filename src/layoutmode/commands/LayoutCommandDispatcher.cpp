/*
 * Routes numbered layout commands to the operations that carry them out, and decides which of them
 * are enabled. PerformLayoutStyleCommand sends a command to its operation and reports failures
 * that the operation leaves to it. GetLayoutCommandState gathers the window, selection, clipboard
 * and style facts into one LayoutCommandState, from which the enabling functions answer without
 * touching the window; their overloads taking a window build that state first. Performing does not
 * ask whether the command is enabled, so a caller that depends on the rules has to test them
 * beforehand.
 */
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/commands/NamedStyles.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layoutmode/commands/ExternalObjectSetup.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "layoutmode/commands/ThemeDialog.h"
#include "layoutmode/commands/ThemeOperations.h"
#include "layoutmode/commands/NewLayoutCommand.h"
#include "layoutmode/commands/PortalSetupDialog.h"
#include "layoutmode/commands/ClipboardObjects.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/FieldDrawing.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVStyle.h"
#include "ui/dialogs/ErrorReporting.h"

using Quarn::DBError;
using Quarn::LayoutObject;

namespace {

constexpr int32_t kFullLayoutAccess = 3;
// Both ends belong to the range, which leaves room for 256 named style commands.
constexpr uint32_t kFirstNamedStyle = 0x9C00, kLastNamedStyle = 0x9CFF;
// Portal Setup... on the selected portal.
constexpr uint32_t kPortalSetupCommand = 51172;
// Web Viewer Setup... and Chart Setup... on the selected web viewer or chart.
constexpr uint32_t kWebViewerSetupCommand = 51313, kChartSetupCommand = 51346;
// Layouts > New Layout..., a command of the program's own.
constexpr uint32_t kNewLayoutCommand = 51500;
/// Layouts > Change Theme...: the theme dialog picks the layout's theme.
constexpr uint32_t kChangeThemeCommand = 51508;
// Insert in layout mode: a field, a text, a portal, and a field shown as an
// edit box, a pop-up menu, check boxes or radio buttons; the program's own.
constexpr uint32_t kFirstInsertObjectCommand = 51501, kLastInsertObjectCommand = 51507;

void RunInsertObjectCommand(OVDocWindow& window, uint32_t command) {
    DocViewController* controller = window.GetDocViewController();
    ProLayoutViewController* layoutController = controller ? controller->GetLayoutViewController() : nullptr;
    // Without a layout view controller there is nowhere to insert, and the command does nothing.
    if (!layoutController) return;
    struct Inserted {
        uint32_t command;
        int32_t type;
        int32_t displayType;
    };
    using Quarn::FieldLayoutObject;
    // The display type matters for the field rows; text and portal pass 0. A new insert command
    // needs a row here as well as a place in the range kFirstInsertObjectCommand to
    // kLastInsertObjectCommand, or it inserts nothing.
    static constexpr Inserted kInserted[] = {
        {51501, LayoutObject::kFieldObject, FieldLayoutObject::kEditBox},
        {51502, LayoutObject::kTextObject, 0},
        {51503, LayoutObject::kPortalObject, 0},
        {51504, LayoutObject::kFieldObject, FieldLayoutObject::kEditBox},
        {51505, LayoutObject::kFieldObject, FieldLayoutObject::kPopUpMenu},
        {51506, LayoutObject::kFieldObject, FieldLayoutObject::kCheckBoxSet},
        {51507, LayoutObject::kFieldObject, FieldLayoutObject::kRadioButtonSet},
    };
    for (const Inserted& inserted : kInserted)
        if (inserted.command == command) (void)layoutController->InsertNewObject(inserted.type, inserted.displayType);
}
// The kind masks have one bit for each object type, at the position of the type's value, matching
// how GetLayoutCommandState fills kindFlags.
constexpr uint32_t kGroupFlag = 1u << LayoutObject::kGroupObject;
// The object types a selection may be rotated with.
constexpr uint32_t kRotatableKinds = 0x44FE;
// Clipboard content that layout mode pastes, and content it never takes.
constexpr uint32_t kPastableContent = 0x40000208, kForeignContent = 0x33600010;
// The clipboard holds the layout objects copied last.
constexpr uint32_t kLayoutObjectsContent = 0x200;
// The clipboard holds text, which a paste makes a text object of.
constexpr uint32_t kTextContent = 0x2;
// The clipboard holds a PNG picture, which a paste makes a picture object of.
constexpr uint32_t kPictureContent = 0x8000000;

/// A result the user must hear of; the nothing-done answers are not errors.
void ReportUnlessNothingDone(const DBError& error) {
    // Both 1 and -1 are passed over silently; any other value goes to ReportError, which is given
    // the error as it came.
    if (error.GetError() != 1 && error.GetError() != -1) ReportError(error);
}

} // namespace

// Each command sets one axis and leaves the other at 0: 51288 gives horizontal 3 and vertical 0,
// 51293 gives horizontal 0 and vertical 4. The default branch answers a value-initialized pair for
// commands outside 51286 to 51293.
AlignDistributeCodes GetAlignDistributeCodes(uint32_t command) {
    switch (command) {
    case 51286:
        return {1, 0};
    case 51287:
        return {2, 0};
    case 51288:
        return {3, 0};
    case 51289:
        return {0, 1};
    case 51290:
        return {0, 2};
    case 51291:
        return {0, 3};
    case 51292:
        return {4, 0};
    case 51293:
        return {0, 4};
    default:
        return {};
    }
}

bool PerformAlignDistributeCommand(OVDocWindow& window, uint32_t command) {
    const AlignDistributeCodes codes = GetAlignDistributeCodes(command);
    const bool done = AlignDistributeSelection(window, codes.horizontal, codes.vertical);
    // The update is asked for whether or not anything moved; the return value alone tells the
    // caller which it was.
    RequestLayoutViewUpdate(window);
    return done;
}

void PerformLayoutStyleCommand(Quarn::OVWindowModel* model, uint32_t command, bool) {
    // A null model, or one that is not a document window, ends the call without a report. The
    // unnamed last argument has no effect.
    auto* window = dynamic_cast<OVDocWindow*>(model);
    if (!window) return;
    // The Arrange commands' results are dropped: their operations tell the
    // user what must be heard (3312 for locked objects).
    if (command == 49182) {
        RunDuplicateSelectionCommand(*window);
    } else if (command == 51176 || command == 51177) {
        // One operation serves both directions: true for 51176 groups, false for 51177 ungroups.
        RunGroupCommand(*window, command == 51176, 1, 1, nullptr);
        RequestLayoutViewUpdate(*window);
    } else if (command == 51178 || command == 51179) {
        RunLockCommand(*window, command == 51178);
    } else if (command == 51181) {
        constexpr uint8_t kRotateBy270 = 25;
        RunFormattingCommand(*window, kRotateBy270, 1, nullptr, 1);
        RequestLayoutViewUpdate(*window);
    } else if (command >= 51182 && command <= 51185) {
        RunReorderSelectionCommand(*window, command);
    } else if (command >= 51286 && command <= 51293) {
        RunAlignDistributeCommand(*window, command);
    } else if (command >= 51294 && command <= 51299) {
        RunResizeSelectionCommand(*window, command);
    } else if (command == kPortalSetupCommand) {
        (void)RunPortalSetupDialog(*window, nullptr, false);
    } else if (command == kWebViewerSetupCommand || command == kChartSetupCommand) {
        (void)RunSelectedExternalObjectSetup(*window, command == kChartSetupCommand);
    } else if (command >= 51438 && command <= 51440) {
        RunButtonActionCommand(*window, command);
    } else if (command == 57632) {
        RunDeleteSelectionCommand(*window, true);
    } else if (command == 57634 || command == 57635) {
        ReportUnlessNothingDone(CopyOrCutSelectedObjects(*window, command == 57635));
    } else if (command == 57637) {
        RunPasteObjectsCommand(*window);
    } else if (command == 57642) {
        SelectObjectsByType(*window, true, false, 0, nullptr);
        RequestLayoutViewUpdate(*window);
    } else if (command >= kFirstNamedStyle && command <= kLastNamedStyle) {
        // The command number is passed on whole, since it is what tells the named styles of the
        // range apart.
        RunApplyNamedStyleCommand(*window, command);
    } else if (command == kChangeThemeCommand) {
        RunChangeThemeCommand(*window);
    } else if (command == kNewLayoutCommand) {
        RunNewLayoutCommand(*window);
    } else if (command >= kFirstInsertObjectCommand && command <= kLastInsertObjectCommand) {
        RunInsertObjectCommand(*window, command);
    } else if (command == 51416 || command == 51417) {
        RequestLayoutViewUpdate(*window);
    } else if (command == 51415) {
        // The operation reports its own failures.
        SaveStyleChangesToTheme(*window);
        RequestLayoutViewUpdate(*window);
    } else {
        // The commands below answer an error instead of reporting it themselves, so they share the
        // one report after the switch.
        DBError result;
        switch (command) {
        case 51405:
            result = CopyObjectStyle(*window, true);
            break;
        case 51406:
            result = RunPasteObjectStyleStateCommand(*window);
            break;
        case 51407:
            result = CopyObjectStyle(*window, false);
            break;
        case 51408:
            // Text edited in place takes the copied character settings alone.
            result = IsEditingLayoutText(*window) ? PasteStyleOnEditedText(*window)
                                                  : RunPasteObjectStyleCommand(*window);
            break;
        case 51409:
            result = RunRevertLocalStylesCommand(*window, 0);
            break;
        case 51412:
            // The name is asked first; a cancel or a refused name does nothing.
            result = RunNewStyleCommand(*window);
            break;
        case 51413:
            result = RunRenameStyleWithName(*window);
            break;
        case 51414:
            result = RunDeleteStyleCommand(*window, {}, Quarn::OVStyle::kNoObjectType);
            break;
        case 51418:
            result = RunRevertThemeCommand(*window);
            break;
        case 51419:
            result = RunRedefineStyleCommand(*window);
            break;
        case 51420:
            result = RunApplyDefaultStyleCommand(*window);
            break;
        case 51426:
            result = ExportSelectedPictures(*window);
            break;
        case 51427:
            result = ExportStyleImageOfSelection(*window);
            break;
        default:
            // An unknown command returns here, before the report, and so changes nothing.
            return;
        }
        ReportUnlessNothingDone(result);
    }
}

// The state is a copy taken at the time of the call and does not follow later changes of the
// selection or clipboard. Without a layout the object counts and kinds keep their initial values.
LayoutCommandState GetLayoutCommandState(OVDocWindow& window) {
    LayoutCommandState state;
    state.writable = !window.GetFileUser().IsReadOnly();
    state.layoutAccess = window.GetLayoutAccess();
    state.layoutMode = window.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    state.commandsAllowed = window.IsValidActiveDocWindow();
    if (const Quarn::OVLayout* layout = window.GetLayout()) {
        state.classicTheme = layout->IsClassicTheme();
        const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
        std::optional<uint64_t> topContainer;
        for (const auto& object : store) {
            if (!object->IsSelected()) continue;
            ++state.selectedObjects;
            // Only selected objects with no selected ancestor are compared. With a group and one
            // of its members both selected, the group alone decides the container.
            const std::vector<LayoutObject*> above = store.GetAncestors(*object);
            if (std::none_of(above.begin(), above.end(), [](const LayoutObject* up) { return up->IsSelected(); })) {
                const uint64_t container = object->GetParentKey().GetValue();
                // Each container is compared with the one before it, and the flag is not set again
                // once cleared: parents 5, 5, 9 clear it at the third object.
                if (topContainer && *topContainer != container) state.topSelectionInOneContainer = false;
                topContainer = container;
            }
            if (object->GetType() == LayoutObject::kPopoverObject) state.popoverSelected = true;
            if (object->GetType() == LayoutObject::kButtonBarObject) ++state.selectedButtonBars;
            // The range test keeps the shift valid: shifting a 32-bit value by a negative amount
            // or by 32 or more is undefined.
            if (object->GetType() >= 0 && object->GetType() < 32) state.kindFlags |= 1u << object->GetType();
            // A selected group holds its members' kinds too: a group of
            // fields turns as its fields do.
            if (object->GetType() == LayoutObject::kGroupObject) {
                std::vector<LayoutObject*> members = store.GetChildren(object->GetKey());
                // The list grows while it is walked, so nested groups are reached at any depth.
                // The loop has to use an index and ask for the size each time, because insert can
                // invalidate iterators.
                for (size_t i = 0; i < members.size(); ++i) {
                    const int32_t type = members[i]->GetType();
                    if (type >= 0 && type < 32) state.kindFlags |= 1u << type;
                    if (type == LayoutObject::kGroupObject) {
                        const std::vector<LayoutObject*> inner = store.GetChildren(members[i]->GetKey());
                        members.insert(members.end(), inner.begin(), inner.end());
                    }
                }
            }
            // Both flags can end up true: with one locked and one unlocked object selected, lock
            // and unlock are both offered.
            if (object->HasFlag(LayoutObjectView::kLockedObjectFlag))
                state.containsLocked = true;
            else
                state.containsUnlocked = true;
            // A segment is an object of a button bar; the bar may lie in a group.
            const LayoutObject* parent = store.Get(object->GetParentKey());
            // What follows concerns segments only, so a count meant for every selected object has
            // to stand above this line.
            if (!parent || parent->GetType() != LayoutObject::kButtonBarObject) continue;
            ++state.selectedSegments;
            bool grouped = false;
            for (const LayoutObject* ancestor : store.GetAncestors(*object))
                grouped = grouped || ancestor->GetType() == LayoutObject::kGroupObject;
            // A segment whose bar lies in a group counts in selectedSegments but not here; the
            // align and resize rule makes use of the difference.
            if (!grouped) ++state.selectedSegmentsOutsideGroups;
        }
    }
    state.singleItem = state.selectedObjects == 1;
    // The background counts as the thing being styled when layout mode has a layout and nothing
    // selected.
    state.partOrBackgroundStyled =
        window.GetSelectedPartIndex() >= 0 || (state.layoutMode && state.selectedObjects == 0 && window.GetLayout());
    // The bits are added independently, so a clipboard holding both text and a picture sets both.
    if (HasCopiedObjects()) state.clipboardContent |= kLayoutObjectsContent;
    if (HasClipboardTextForObject()) state.clipboardContent |= kTextContent;
    if (HasClipboardPictureForObject()) state.clipboardContent |= kPictureContent;
    state.objectStyleCopied = HasCopiedObjectStyle();
    if (const SelectionViewManager* selection = window.GetSelectionViewManager())
        state.styleStateChosen = selection->GetStyleState() != Quarn::OVStyle::kNormal;
    // The styles are judged as the inspector's analysis of the selection
    // found them, brought up to date first when the selection changed.
    SelectionPropMgr& props = window.GetSelectionPropMgr();
    // This has to come before the flags below are read, as they take their values from the
    // properties it brings up to date.
    if (state.layoutMode && window.GetLayout()) props.Update(LayoutObject::kNoObjectKey, false);
    state.editingText = state.layoutMode && props.IsEditingLayoutText();
    // A property that is missing reads as false. The local and named style flags also need the
    // property to be enabled; the others look at its value alone.
    const auto flag = [&](const Quarn::unistring& key, bool mustBeEnabled) {
        const Prop* prop = props.GetProp(key);
        return prop && prop->GetBool() && (!mustBeEnabled || prop->IsEnabled());
    };
    state.selectionHasLocalStyles = flag(PropKeys::SelectionContainsLocalStyles, true);
    state.selectionHasNamedStyles = flag(PropKeys::SelectionContainsNamedStyles, true);
    state.selectionMixesStyles = flag(PropKeys::SelectionContainsMixedStyles, false);
    state.selectionMixesTypes = flag(PropKeys::SelectionContainsMixedType, false);
    state.layoutHasLocalStyles = flag(PropKeys::LayoutContainsLocalStyles, false);
    state.themeIsCustom = flag(PropKeys::ThemeIsCustom, false);
    return state;
}

bool IsLayoutArrangeCommandEnabled(const LayoutCommandState& s, uint32_t command) {
    // These conditions hold for all the arrange commands, so the cases below look at the selection
    // alone.
    if (!s.writable || s.layoutAccess != kFullLayoutAccess || !s.layoutMode || !s.commandsAllowed) return false;
    switch (command) {
    case 51176:
        // Grouping needs two or more objects under one parent and no popover. Exactly one button
        // bar together with exactly one segment is refused, even if other objects are selected
        // too.
        return s.selectedObjects >= 2 && !(s.selectedButtonBars == 1 && s.selectedSegments == 1) &&
               !s.popoverSelected && s.topSelectionInOneContainer;
    case 51177:
        // The bit is set by a selected group, so one group among other objects is enough.
        return (s.kindFlags & kGroupFlag) != 0;
    case 51178:
        return s.containsUnlocked;
    case 51179:
        return s.containsLocked;
    case 51181:
        // Besides a rotatable kind, the selection needs something that is neither a button bar nor
        // a segment: one bar and two segments give 3 = 1 + 2 and are refused, while a further
        // object of a rotatable kind makes 4 against 3.
        return (s.kindFlags & kRotatableKinds) != 0 &&
               s.selectedObjects != s.selectedButtonBars + s.selectedSegments;
    default:
        break;
    }
    // Segments alone cannot be reordered: two of them give 2 > 2, which is false. Any other object
    // selected with them enables the command.
    if (command >= 51182 && command <= 51185) return s.selectedObjects > s.selectedSegments;
    // At least two objects must remain once the segments outside groups are taken off: three
    // selected with two such segments leave 1, which is not enough.
    if (command >= 51286 && command <= 51299) return s.selectedObjects - s.selectedSegmentsOutsideGroups > 1;
    return false;
}

bool IsLayoutStyleCommandEnabled(const LayoutCommandState& s, uint32_t command) {
    // Layout mode is not required here as it is for the arrange commands; the cases that need it
    // test it themselves.
    if (!s.writable || s.layoutAccess != kFullLayoutAccess) return false;
    const bool singleOrText = s.singleItem || s.editingText;
    switch (command) {
    case 49182:
    case 57632:
    case 57634:
    case 57635:
        // A selected popover takes one off the count: alone it gives 1 - 1 = 0 and the commands
        // are off, with one more object they are on.
        return s.selectedObjects - (s.popoverSelected ? 1 : 0) > 0;
    case 49245:
    case 57637:
        // Pastable content wins over foreign content. 0x210 is accepted for its 0x200 bit; 0x2
        // passes because it has no foreign bit; 0x10 alone is refused.
        return s.clipboardContent != 0 &&
               ((s.clipboardContent & kPastableContent) != 0 || (s.clipboardContent & kForeignContent) == 0);
    case 51405:
    case 51407:
        // A style state chosen in the inspector blocks copying from an object but not from text
        // being edited.
        return (s.singleItem && !s.styleStateChosen) || s.editingText;
    case 51406:
    case 51408:
        // Nothing selected passes this test, while several objects are refused unless text is
        // being edited. A copied style and the normal style state are needed in either case.
        if (s.selectedObjects != 0 && !singleOrText) return false;
        return s.objectStyleCopied && !s.styleStateChosen;
    case 51409:
        return s.selectionHasLocalStyles;
    case 51412:
        return s.singleItem || s.partOrBackgroundStyled;
    case 51413:
    case 51414:
        // Renaming or deleting needs one definite named style, so a selection of mixed styles or
        // mixed types is refused.
        return !s.selectionMixesStyles && !s.selectionMixesTypes && s.selectionHasNamedStyles;
    case 51415:
    case 51416:
        return !s.classicTheme && s.layoutHasLocalStyles;
    case 51417:
        return s.themeIsCustom;
    case 51418:
        return s.layoutHasLocalStyles;
    case 51419:
        // The style can be redefined only from local changes, which must belong to a single
        // object, a part or the background.
        return (s.singleItem || s.partOrBackgroundStyled) && s.selectionHasLocalStyles;
    case 51420:
        return s.selectionHasNamedStyles || s.selectionHasLocalStyles;
    case 49168:
    case 57642:
        return true;
    case kPortalSetupCommand:
        // The kinds also include members of a selected group, so a portal inside the group enables
        // this as well.
        return s.layoutMode && s.commandsAllowed && (s.kindFlags & (1u << LayoutObject::kPortalObject)) != 0;
    case kWebViewerSetupCommand:
    case kChartSetupCommand:
        // Web viewers and charts share one object type, so this test cannot tell them apart; the
        // overload taking a window does so before it comes here.
        return s.layoutMode && s.commandsAllowed && (s.kindFlags & (1u << LayoutObject::kExternalObject)) != 0;
    default:
        // Outside layout mode a named style command is off; a number that no case and no range
        // covers answers false.
        return command >= kFirstNamedStyle && command <= kLastNamedStyle && s.layoutMode;
    }
}

bool IsLayoutArrangeCommandEnabled(OVDocWindow& window, uint32_t command) {
    // The state is gathered anew for each call. A caller testing many commands at once can build
    // it once and use the overload that takes a state.
    return IsLayoutArrangeCommandEnabled(GetLayoutCommandState(window), command);
}

bool IsLayoutStyleCommandEnabled(OVDocWindow& window, uint32_t command) {
    LayoutCommandState state = GetLayoutCommandState(window);
    // The layout's copy of its theme holding styles the theme lacks is a
    // change of the theme, which the theme commands save or revert; read
    // from the file only for them.
    if ((command == 51415 || command == 51416 || command == 51418) && !state.layoutHasLocalStyles)
        state.layoutHasLocalStyles = LayoutHasThemeChanges(window);
    // A web viewer's set-up needs a web viewer among the selected, a chart's a chart.
    if ((command == kWebViewerSetupCommand || command == kChartSetupCommand) &&
        !FindSelectedExternalObject(window, command == kChartSetupCommand))
        return false;
    // The state passed on may carry layoutHasLocalStyles raised above, which the pure rules then
    // treat like local styles found by the inspector.
    return IsLayoutStyleCommandEnabled(state, command);
}
