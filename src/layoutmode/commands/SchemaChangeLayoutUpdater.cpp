#include "layoutmode/commands/SchemaChangeLayoutUpdater.h"

#include "basekit/PictureHeader.h"
#include "layoutmode/commands/LayoutFieldPlacer.h"
#include "layoutmode/commands/NewLayoutSettings.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>
#include <fstream>
#include <iterator>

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
        AddDefaultLayoutParts(layout);
        // A table without fields still gets its layout, committed empty.
        DBError error;
        (void)PlaceFieldsOnNewLayout(window.GetFileUser(), layout, LayoutFieldPlacer::kFormColumn, true, true, false,
                                     Quarn::KBegin, &error);
        if (error.IsError()) return error;
    }
    mOccurrences = occurrences.GetOrder(Quarn::KList);
    return DBError();
}

namespace {

// The picture a band's item asks for, read whole; none for a file that is
// missing, too large or of no type the program knows.
bool ReadBandPicture(const Quarn::UniversalPath& path, Quarn::QuadChar& type, std::vector<uint8_t>& bytes) {
    if (path.IsEmpty()) return false;
    std::ifstream in(path.GetPlatformFormat(), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0 || uint64_t(size) > Quarn::GraphicLayoutObject::kMaxPictureBytes) return false;
    bytes.resize(size_t(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    type = Quarn::PictureHeader::DetectType(bytes);
    return type != Quarn::QuadChar::kType_FILE;
}

// A band's three items side by side across the band: the texts, then the
// band's picture in the place of the first item that asks for it.
void PlaceBandItems(Quarn::OVLayout& layout, const NewLayoutSettings& settings, int32_t band, int32_t top,
                    int32_t width) {
    const int32_t first = band == NewLayoutSettings::kHeaderBand ? 0 : NewLayoutSettings::kItemsPerBand;
    const int32_t slot = (width - 2 * kLabelLeft) / NewLayoutSettings::kItemsPerBand;
    int32_t pictureItem = -1;
    for (int32_t item = first; item < first + NewLayoutSettings::kItemsPerBand; ++item) {
        const int32_t kind = settings.GetHeaderFooterItemKind(item);
        const Quarn::CoordRect box{double(kLabelLeft + slot * (item - first)), double(top), double(slot),
                                   double(kBoxHeight)};
        if (kind == NewLayoutSettings::kPictureItem) {
            if (pictureItem < 0) pictureItem = item;
            continue;
        }
        if (kind == NewLayoutSettings::kNoItem) continue;
        Quarn::unistring text;
        settings.GetHeaderFooterItemText(item, text);
        layout.AddTextObject(text, box);
    }
    if (pictureItem < 0) return;
    Quarn::UniversalPath path;
    uint8_t byte = 0;
    settings.GetBandPicture(band, path, byte);
    Quarn::QuadChar type;
    std::vector<uint8_t> bytes;
    if (!ReadBandPicture(path, type, bytes)) return;
    const Quarn::CoordRect box{double(kLabelLeft + slot * (pictureItem - first)), double(top), double(slot),
                               double(kBoxHeight)};
    auto* picture = dynamic_cast<Quarn::GraphicLayoutObject*>(layout.AddObject(Quarn::LayoutObject::kGraphicObject, box));
    if (picture && !picture->SetPicture(type, std::move(bytes), path.GetName()))
        (void)layout.GetObjectStore().Remove(picture->GetKey());
}

DBError BuildNewLayout(Quarn::OVFileUser& file, Quarn::OVLayout& layout, const NewLayoutSettings* settings,
                       const Quarn::KTAbstractKey& firstField) {
    const KTSerialKey<9> occurrence = layout.GetTableAliasKey();
    Quarn::DBFieldCatalog* fields =
        file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(occurrence));
    if (!fields) return DBError(DBError::kDataMissing);
    std::vector<KTSerialKey<9>> order = fields->GetOrder(Quarn::KList);
    if (const auto first = std::ranges::find(order, KTSerialKey<9>(firstField)); first != order.end())
        order.erase(order.begin(), first);
    if (settings)
        std::erase_if(order, [&](const KTSerialKey<9>& field) { return settings->GetChosenFieldValue(field) == 0; });
    const int32_t width = kFieldLeft + kFieldWidth + kLabelLeft;
    layout.SetBaseWidth(width);
    const int32_t bodyHeight = std::max<int32_t>(kRowPitch * int32_t(order.size()) + 10, 100);
    if (DBError error = layout.GetPartList().AddPart(Quarn::LayoutPart::kHeaderPart, kHeaderHeight); error.IsError())
        return error;
    if (DBError error = layout.GetPartList().AddPart(Quarn::LayoutPart::kBodyPart, bodyHeight); error.IsError())
        return error;
    if (DBError error = layout.GetPartList().AddPart(Quarn::LayoutPart::kFooterPart, kFooterHeight); error.IsError())
        return error;
    if (settings) {
        PlaceBandItems(layout, *settings, NewLayoutSettings::kHeaderBand, (kHeaderHeight - kBoxHeight) / 2, width);
        PlaceBandItems(layout, *settings, NewLayoutSettings::kFooterBand,
                       kHeaderHeight + bodyHeight + (kFooterHeight - kBoxHeight) / 2, width);
    }
    int32_t top = kHeaderHeight + 10;
    for (const KTSerialKey<9>& field : order) {
        layout.AddTextObject(fields->GetMemberName(field), {kLabelLeft, top, kLabelWidth, kBoxHeight});
        layout.AddFieldObject(Quarn::DBFieldSpec(occurrence, field), {kFieldLeft, top, kFieldWidth, kBoxHeight});
        top += kRowPitch;
    }
    if (DBError error = layout.Commit(); error.IsError()) return error;
    Quarn::unistring scriptName;
    if (settings) settings->GetScriptName(scriptName);
    if (scriptName.empty()) return DBError();
    Quarn::OVScript script(file.GetScriptCatalog());
    if (DBError error = script.Create(file.GetScriptCatalog().MakeUniqueName(scriptName, Quarn::KUnknown));
        error.IsError())
        return error;
    return script.Commit();
}

} // namespace

DBError PlaceFieldsOnNewLayout(Quarn::OVFileUser& file, Quarn::OVLayout& layout, const NewLayoutSettings& settings) {
    return BuildNewLayout(file, layout, &settings, Quarn::KUnknown);
}
