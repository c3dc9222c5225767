#include "commands/BuiltCommands.h"

namespace {

constexpr BuiltCommandRange kBuiltCommands[] = {
    {0x8000, 0x80FF}, // the Scripts menu's first 256 entries
    // Table view's sort by a value list's order; the find operators; the layouts
    // menu; the Scripts menu's further entries; the Window menu's hidden windows
    // and windowless files; sort by a field; the menu sets; the field context
    // menu's spelling suggestions (0x8B00-0x8B04).
    {0x8400, 0x8B04},
    {0x8C00, 0x97FF}, // the recent and saved finds; table view: a summary into or out of the
                      // grand summaries, a field's type, a group's, a part's and alternate
                      // rows' colours from a colour menu, a column for a field no column shows
    {0x9C00, 0x9CFF}, // the named styles of Format > Styles, the inspector and the context menu
    {0xA000, 0xA009}, // line widths
    {0xA100, 0xA403}, // fill, line and text colours; line patterns (none, solid, dashed, dotted)
    {0xB400, 0xB4FF}, // the Font menu's faces
    {49153, 49171},   // Preferences; File Options; browse, layout, preview and find mode; cancel
                      // a paused script; print; manage value lists; spelling: correct word,
                      // check selection, check record, check all, the user
                      // dictionary editor, select dictionaries; select all; print without the
                      // dialog; open the address in the field's text; close the window
    {49173, 49182},   // show or hide the status toolbar; maximize or restore the window; text size
                      // bigger, smaller, next and previous listed size; ruler units; duplicate the
                      // selected layout objects
    {49184, 49221},   // the listed text sizes; another size from the size dialog, the last one chosen;
                      // text styles; text alignment, across and up and down; single and double
                      // line spacing; the paragraph dialog
    {49223, 49230},   // recover a damaged file; save a copy; the listed text sizes; the tab dialog;
                      // open remote; sharing; the file's external data sources
    {49245, 49246},   // paste text only; insert a value from the field's index
    {49249, 49251},   // next and previous record (browse, preview); play a container's sound
    {49253, 49255},   // refresh a container's display; zoom in and out
    {49273, 49279},   // find and replace: the dialog, find again, replace and find again, find selected
    {49291, 49291},   // the hosted file's sharing settings
    {49296, 49296},   // go to record
    {49303, 49305},   // the field context menu's spelling: ignore all, learn, the spelling dialog
    {49309, 49309},   // send link
    {49320, 49321},   // undo, redo
    {49323, 49323},   // into the navigation bar's number
    {49326, 49331},   // back to the previous mode; highlighted text; into the quick find field; quick find;
                      // the ruler units round
    {49372, 49372},   // the Data Viewer
    {49405, 49407},   // a guide made global, locked, deleted
    {49409, 49409},   // manage themes
    {49413, 49413},   // upload to host (as sharing)
    {50152, 50152},   // change password
    {50155, 50165},   // refresh the window; copy text only; new, delete, delete all, revert, duplicate, omit,
                      // omit several; show all records, show omitted only
    {50167, 50168},   // export records; send mail for the record
    {50170, 50172},   // import records from a file; modify the last find; perform find
    {50190, 50192},   // replace field contents; delete without asking; new record
    {50195, 50201},   // relookup field contents; sort records; view as form, as list, as table;
                      // the text ruler; use system formats
    {50204, 50204},   // formatting bar
    {50206, 50211},   // table view: column width, sort up and down; new, duplicate and delete record
    {50213, 50220},   // unsort; constrain and extend the found set; insert a picture into the
                      // container field being edited; export the contents of the field being edited;
                      // import records from an ODBC data source, an XML source, a folder's files
    {50222, 50230},   // sort by a field up, down; revert record; next, previous, go to request; find
                      // the records matching the field being edited: new, constrained, extended
    {50233, 50233},   // clear the recent finds
    {50235, 50235},   // delete record
    {50237, 50255},   // table view: the selected field's definition; groups by it and their summary
                      // menus; hide the selected columns, delete their fields; group, part and
                      // alternate row colours from the colour dialog; reset; show or hide a group's
                      // break field; a field from the column that makes one; alternate rows off;
                      // take the selected fields out of the sort order
    {50257, 50257},   // insert a file into the container field being edited
    {50264, 50264},   // the last text colour
    {50269, 50269},   // hide window
    {50279, 50279},   // minimize window
    {50281, 50281},   // save records as a workbook
    {50283, 50283},   // table view: Modify Table View
    {50286, 50286},   // import records from a file into a new table
    {50290, 50294},   // table view: the grand summaries; the table's properties
    {50301, 50302},   // insert audio or video, insert a PDF into the container field being edited
    {50304, 50308},   // cut, copy, paste, clear of the shortcut menus; forget the remembered layout part
    {51153, 51153},   // snap to grid
    {51172, 51172},   // portal setup of the selected portal
    {51174, 51179},   // save or revert the layout's changes; group the selected objects, ungroup groups;
                      // lock and unlock them
    {51181, 51185},   // rotate the selected layout objects; bring them forward or to the front, send
                      // them backward or to the back
    {51194, 51194},   // rulers in layout mode
    {51197, 51197},   // show grid
    {51203, 51203},   // show guides
    {51228, 51228},   // formatting bar (layout)
    {51240, 51243},   // the layout tools: pointer, text, line, shapes
    {51246, 51250},   // the layout tools: buttons, fields, tab and slide controls, portals; the part tool
    {51262, 51262},   // part setup of the selected part
    {51269, 51270},   // Insert in layout mode: a slide control, a tab control
    {51282, 51299},   // the format painter; next, previous and go to (layout); align and distribute;
                      // the selection sized to its smallest or largest width, height or both
    {51312, 51313},   // the layout tool of web viewers; the selected web viewer's set-up
    {51322, 51323},   // manage saved finds, save the current find
    {51327, 51327},   // manage the recent finds
    {51329, 51329},   // show or hide the inspector
    {51346, 51346},   // the selected chart's set-up
    {51348, 51348},   // the layout tool of charts
    {51362, 51362},   // a symbol into the text being edited in layout mode
    {51368, 51369},   // snap to guides, dynamic guides
    {51392, 51396},   // device guides: four screen sizes; shown or hidden
    {51398, 51401},   // device guides: two tablet sizes; the custom size asked for, shown or hidden
    {51405, 51409},   // copy and paste object styles; the selection's own style values dropped
    {51412, 51420},   // named styles: new, rename, delete; the layout's style changes saved to its
                      // theme; the layout shown again with its styles; its theme's changes
                      // reverted; a style redefined from the selection; the default style
    {51422, 51423},   // device guides: two phone sizes
    {51500, 51508},   // a new layout, from its name, occurrence and kind; Insert in layout mode:
                      // a field, a text, a portal, a field control of each kind; the layout's theme
    {53152, 54151},   // the items of the custom menu bar in force
    {54284, 54284},   // a text colour from the colour dialog
    {57601, 57602},   // open; close
    {57606, 57607},   // print setup; print, as the File menu offers it
    {57632, 57632},   // clear
    {57634, 57635},   // copy, cut
    {57637, 57637},   // paste
    {57642, 57643},   // select all, undo or redo
    {57648, 57648},   // new window
    {57664, 57665},   // about; exit, through the application's routing
    {0xFF00, 0xFFFF}, // the framework's window entries, through the application's routing
};

constexpr bool IsSortedAndDisjoint() {
    for (const BuiltCommandRange& range : kBuiltCommands)
        if (range.first > range.last) return false;
    for (size_t i = 1; i < std::size(kBuiltCommands); ++i)
        if (kBuiltCommands[i].first <= kBuiltCommands[i - 1].last) return false;
    return true;
}
static_assert(IsSortedAndDisjoint());

} // namespace

std::span<const BuiltCommandRange> GetBuiltCommandTable() {
    return kBuiltCommands;
}

bool IsCommandBuilt(uint32_t command) {
    for (const BuiltCommandRange& range : kBuiltCommands) {
        if (command < range.first) return false;
        if (command <= range.last) return true;
    }
    return false;
}
