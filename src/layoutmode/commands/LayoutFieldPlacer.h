#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "platkit/XText.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Quarn {
class DBFieldCatalog;
class LayoutObject;
class OVFileUser;
class OVLayout;
class ThemeDef;
} // namespace Quarn

/// The measures fields and labels are placed with: those of the layout's theme
/// (ReadFieldPlacementMetrics), or given outright.
struct FieldPlacementMetrics {
    /// The height of an empty field box of one line.
    Quarn::Coord fieldHeight{14};
    /// Theme metadata: the gap between rows, the room below the body's last
    /// field, and the insets of a list row on the left and on the right.
    Quarn::Coord verticalSpacing{0};
    Quarn::Coord bodyPaddingBottom{0};
    Quarn::Coord leftInset{0};
    Quarn::Coord rightInset{0};
    /// How far a label to the left of its field lies below the field's top,
    /// so that both texts share a baseline.
    Quarn::Coord labelTopOffset{-1};
    /// The labels' text style, and the height of one of its lines.
    XCharStyle labelStyle;
    Quarn::Coord labelLineHeight{14};
};

/// The layout's theme measures: the field box from the theme's field style
/// (14 high when it has none), the label style from its text style (the
/// document font when it has none), the spacings from the metadata the layout
/// keeps with its theme (a name it does not keep counts as 0). A theme given
/// stands for the layout's stored one (a layout not yet stored has none).
FieldPlacementMetrics ReadFieldPlacementMetrics(const Quarn::OVLayout& layout,
                                                const Quarn::ThemeDef* theme = nullptr);

/// Puts a list of fields of the layout's table on the layout, each with a
/// label, in one of two arrangements. One placer serves one placement.
class LayoutFieldPlacer {
public:
    /// A column down the body with labels to the left, the body growing as
    /// needed; a header row of labels over a body row of fields, with a footer.
    enum Kind : int32_t { kFormColumn = 0, kListRow = 4 };
    /// The tallest layout: the body never grows beyond it.
    static constexpr double kMaxLayoutHeight = 32000;

    LayoutFieldPlacer(Quarn::OVFileUser& file, Quarn::OVLayout& layout, std::vector<Quarn::KTSerialKey<9>> fields,
                      const FieldPlacementMetrics& metrics, bool growBaseWidth);
    LayoutFieldPlacer(const LayoutFieldPlacer&) = delete;
    LayoutFieldPlacer& operator=(const LayoutFieldPlacer&) = delete;
    ~LayoutFieldPlacer();

    void Run(int32_t kind);

private:
    struct FieldInfo {
        Quarn::KTSerialKey<9> key;
        Quarn::unistring name;
        int32_t dataType{0};
        int32_t repetitions{1};
    };

    void PlaceFieldsInColumn();
    bool FindBodyPart();
    double LowestObjectBottomAbove(double limit) const;
    void GrowBodyForFields(size_t& count);
    void BuildListLayout();
    void PlaceFieldRow(bool headerRow);
    void PlaceListColumn(const FieldInfo& field, bool headerRow, double& rowAdvance, double rowStartX);
    void AppendPart(int32_t partType, double height);
    void WidenLayoutToObjects();

    Quarn::LayoutObject* CreateFieldLabel(const Quarn::unistring& text, int32_t justification);
    Quarn::LayoutObject* CreateFieldObject(const Quarn::KTSerialKey<9>& field, double width, double height,
                                           int32_t repetitions);
    double MeasureLabel(const Quarn::unistring& text) const;

    Quarn::OVFileUser& mFile;
    Quarn::OVLayout& mLayout;
    std::vector<FieldInfo> mFields;
    FieldPlacementMetrics mMetrics;
    bool mGrowBaseWidth;
    bool mHadTableLayout;
    int32_t mBodyPartIndex{-1};
    double mBodyTop{0}, mBodyBottom{0};
    double mFieldPitch{0}, mContainerPitch{0};
    double mX{0}, mY{0};
    double mRowStartY{0};
};

/// Places the fields of the layout's table on it (LayoutFieldPlacer, kind 0 or
/// 4) with the layout's theme measures. `startKey` KBegin places every field,
/// KNull none; any other field key those made after it (in creation order).
/// `useViewOrder` keeps the order the table lists its fields in. True when
/// there were fields to place and the layout is open (committed, with
/// `commit`); false for a layout that cannot be opened or committed, and
/// then `failure`, when given, says why (it is cleared otherwise).
bool PlaceFieldsOnNewLayout(Quarn::OVFileUser& file, Quarn::OVLayout& layout, int32_t kind, bool commit,
                            bool useViewOrder, bool growBaseWidth, const Quarn::KTAbstractKey& startKey,
                            Quarn::DBError* failure = nullptr, const Quarn::ThemeDef* theme = nullptr);

/// The parts a new form or blank layout starts with: a header, a body and a
/// footer, heights from the theme's measures.
void AddDefaultLayoutParts(Quarn::OVLayout& layout);
