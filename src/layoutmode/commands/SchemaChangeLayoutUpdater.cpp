#include "layoutmode/commands/SchemaChangeLayoutUpdater.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>

using Quarn::DBError;
using Quarn::KTSerialKey;

namespace {

constexpr int32_t kHeaderHeight = 40;
constexpr int32_t kFooterHeight = 30;
constexpr int32_t kRowPitch = 30;
constexpr int32_t kLabelLeft = 20, kLabelWidth = 110, kFieldLeft = 140, kFieldWidth = 260, kBoxHeight = 20;

} // namespace

SchemaChangeLayoutUpdater::SchemaChangeLayoutUpdater(Quarn::OVFileUser& file)
    : mFile(file), mOccurrences(file.GetTableAliasCatalog().GetOrder(Quarn::KList)) {}

DBError SchemaChangeLayoutUpdater::UpdateLayouts(Quarn::OVWindowModel& window) {
    Quarn::DBTableAliasCatalog& occurrences = mFile.GetTableAliasCatalog();
    for (const KTSerialKey<9>& occurrence : occurrences.GetOrder(Quarn::KList)) {
        if (std::ranges::find(mOccurrences, occurrence) != mOccurrences.end()) continue;
        Quarn::OVLayout layout(mFile.GetLayoutCatalog());
        const Quarn::unistring name =
            mFile.GetLayoutCatalog().MakeUniqueName(occurrences.GetMemberName(occurrence), Quarn::KUnknown);
        if (DBError error = layout.Create(name); error.IsError()) return error;
        layout.SetTableAliasKey(occurrence);
        if (DBError error = PlaceFieldsOnNewLayout(window, layout, false, true, false, false, Quarn::KUnknown);
            error.IsError())
            return error;
    }
    mOccurrences = occurrences.GetOrder(Quarn::KList);
    return DBError();
}

DBError PlaceFieldsOnNewLayout(Quarn::OVWindowModel& window, Quarn::OVLayout& layout, bool a, bool b, bool c, bool d,
                               const Quarn::KTAbstractKey& firstField) {
    return PlaceFieldsOnNewLayout(window.GetFileUser(), layout, a, b, c, d, firstField);
}

DBError PlaceFieldsOnNewLayout(Quarn::OVFileUser& file, Quarn::OVLayout& layout, bool, bool, bool, bool,
                               const Quarn::KTAbstractKey& firstField) {
    const KTSerialKey<9> occurrence = layout.GetTableAliasKey();
    Quarn::DBFieldCatalog* fields =
        file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(occurrence));
    if (!fields) return DBError(DBError::kDataMissing);
    std::vector<KTSerialKey<9>> order = fields->GetOrder(Quarn::KList);
    if (const auto first = std::ranges::find(order, KTSerialKey<9>(firstField)); first != order.end())
        order.erase(order.begin(), first);
    layout.SetBaseWidth(kFieldLeft + kFieldWidth + kLabelLeft);
    const int32_t bodyHeight = std::max<int32_t>(kRowPitch * int32_t(order.size()) + 10, 100);
    if (DBError error = layout.GetPartList().AddPart(Quarn::LayoutPart::kHeaderPart, kHeaderHeight); error.IsError())
        return error;
    if (DBError error = layout.GetPartList().AddPart(Quarn::LayoutPart::kBodyPart, bodyHeight); error.IsError())
        return error;
    if (DBError error = layout.GetPartList().AddPart(Quarn::LayoutPart::kFooterPart, kFooterHeight); error.IsError())
        return error;
    int32_t top = kHeaderHeight + 10;
    for (const KTSerialKey<9>& field : order) {
        layout.AddTextObject(fields->GetMemberName(field), {kLabelLeft, top, kLabelWidth, kBoxHeight});
        layout.AddFieldObject(Quarn::DBFieldSpec(occurrence, field), {kFieldLeft, top, kFieldWidth, kBoxHeight});
        top += kRowPitch;
    }
    return layout.Commit();
}
