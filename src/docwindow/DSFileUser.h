#pragma once

#include "basekit/Coord.h"
#include "ovengine/OVFileUser.h"

#include <cstdint>

class PageFormat;
class XMenu;

/// The shared client tier's file user, over the engine's: the program's per-file
/// object derives from it.
class DSFileUser : public Quarn::OVFileUser {
public:
    DSFileUser(Quarn::OVSession& session, Quarn::DBFile& file, Quarn::KTFile& storage)
        : Quarn::OVFileUser(session, file, storage) {}
    /// The file closes: the SVG pictures its boxes used are released.
    ~DSFileUser() override;

    /// What a field's box is made of, as its style gives it: one line of text,
    /// the content offsets (borders and padding) on each side, and which
    /// borders it draws.
    struct FieldBoxMetrics {
        Quarn::Coord lineHeight;
        Quarn::Coord top, bottom, left, right;
        bool outerTop{true};
        bool outerLeft{true};
        bool outerBottom{true};
        bool outerRight{true};
        bool repeatBorder{false};
    };
    /// The size of a field box of one line showing `repetitions` values
    /// (negative: side by side), turned by `rotation` tenths of a degree. A
    /// side without its border takes one unit for the line the box draws
    /// there; repetitions take one for the divider between them.
    static Quarn::CoordSize CalcFieldBoxSize(const FieldBoxMetrics& metrics, int32_t repetitions,
                                             int32_t rotation);

    /// The bounds of the named object as the file's context window shows it
    /// (in pixels of the area the window lies in, the views of every matching
    /// record and repetition united), and a segment's checked state; the
    /// engine's answer for the other kinds. Empty where the window shows no
    /// such object.
    Quarn::DBError QueryLayoutObjectAttribute(const Quarn::unistring& objectName, int32_t kind, uint64_t recordId,
                                              int32_t repetition, Quarn::DBData& value) override;

    // What the document window asks of the program's file, which stands above it.
    /// The file's page setup, read from the file on first use.
    virtual PageFormat& GetPageFormat() = 0;
    /// Gets the file ready for its last window to close; the error when it may not.
    virtual Quarn::DBError PrepareToClose(bool prepareOnly) = 0;
    /// Appends the file's layouts to the layouts menu.
    virtual void BuildLayoutsMenu(XMenu& menu) = 0;
};
