#include "ovengine/OVLayout.h"

#include <algorithm>

#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/NodeRecord.h"

namespace Quarn {

namespace {

constexpr uint8_t kLayoutDefVersion = 1;
// The layout's theme key sits under the key the program builds from 11.
const KTKey<2> kThemeKeyEntry{uint8_t{11}};

} // namespace

OVLayout::OVLayout(OVLayoutCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

DBError OVLayout::Create(const unistring& name) {
    DBError error = DBCatalogMember::Create(name);
    if (error.IsError()) return error;
    mDef = LayoutDef();
    mThemeKey = KUnknown;
    mParts.RemoveAll();
    mObjects.RemoveAll();
    return DBError();
}

DBError OVLayout::Open() {
    DBError error = OpenMemberAndRead(*this, [this](KTPosition& member) { return Read(member); });
    // The alert for a damaged layout names its file.
    const UniversalPath& path = GetParentCatalog().GetFile().GetPath();
    if (error.IsError() && !error.HasFileName() && !path.IsEmpty()) error.AttachFileName(path.GetName());
    return error;
}

DBError OVLayout::Read(KTPosition& member) {
    mDef = LayoutDef();
    uint32_t length = 0;
    // A member made through the plain catalog has only the catalog's 4-byte type:
    // it is an empty layout with the defaults.
    if (member.Get(KType, nullptr, length, 0) != 0 && length != 4) {
        NodeRecordReader reader;
        uint8_t version = 0;
        double width = 0;
        int16_t viewStyle = 0;
        reader.ReadFrom(member, KType);
        reader.Stream().Get(version);
        reader.GetKey(mDef.tableAliasKey);
        reader.Stream().GetInRange(width, 0, Coord::kMaximum);
        reader.Stream().Get(mDef.flags);
        reader.Stream().Get(viewStyle);
        if (!reader.IsGood() || version != kLayoutDefVersion || viewStyle < kFormView ||
            viewStyle > kTableView)
            return DBError(DBError::kFileDamaged);
        mDef.baseWidth = width;
        mDef.viewStyle = viewStyle;
    }

    mThemeKey = KUnknown;
    NodeRecordReader theme;
    if (theme.ReadFrom(member, kThemeKeyEntry) && !theme.GetKey(mThemeKey))
        return DBError(DBError::kFileDamaged);

    DBError error = mParts.Load(member);
    if (!error.IsError()) error = mObjects.Load(member);
    return error;
}

DBError OVLayout::Commit() {
    return CommitMemberWithWrite(*this, [this](KTPosition& member) { return Write(member); });
}

DBError OVLayout::Write(KTPosition& member) const {
    NodeRecordWriter def;
    def.Stream().Put(kLayoutDefVersion);
    def.PutKey(mDef.tableAliasKey);
    def.Stream().Put(mDef.baseWidth.Value());
    def.Stream().Put(mDef.flags);
    def.Stream().Put(static_cast<int16_t>(mDef.viewStyle));
    DBError error = def.PutAt(member, KType);

    if (!error.IsError()) {
        member.Delete(kThemeKeyEntry);
        if (!(mThemeKey == KUnknown)) {
            NodeRecordWriter theme;
            theme.PutKey(mThemeKey);
            error = theme.PutAt(member, kThemeKeyEntry);
        }
    }
    if (!error.IsError()) error = mParts.Save(member);
    if (!error.IsError()) error = mObjects.Save(member);
    return error;
}

LayoutObject* OVLayout::AddObject(int32_t type, const CoordRect& bounds) {
    std::unique_ptr<LayoutObject> object = LayoutObjectFactory::Create(type);
    if (!object) return nullptr;
    object->SetBounds(bounds);
    return &mObjects.Add(std::move(object));
}

LayoutObject& OVLayout::AddFieldObject(const DBFieldSpec& field, const CoordRect& bounds) {
    LayoutObject& object = *AddObject(LayoutObject::kFieldObject, bounds);
    object.SetFieldSpec(field);
    return object;
}

LayoutObject& OVLayout::AddTextObject(const unistring& text, const CoordRect& bounds) {
    LayoutObject& object = *AddObject(LayoutObject::kTextObject, bounds);
    object.SetText(text);
    return object;
}

std::vector<KTSerialKey<9>> OVLayoutCatalog::GetLayoutKeys() const {
    std::vector<KTSerialKey<9>> layouts;
    for (const auto& key : GetOrder(KCustomList)) {
        if (!(GetMemberFlags(key) & (kFolderBegin | kFolderEnd))) layouts.push_back(key);
    }
    return layouts;
}

bool OVLayoutCatalog::GetLayoutKey(uint32_t index, KTSerialKey<9>& key) const {
    const std::vector<KTSerialKey<9>> layouts = GetLayoutKeys();
    if (index == 0 || index > layouts.size()) return false;
    key = layouts[index - 1];
    return true;
}

Coord OVLayout::GetMinimumContentWidth() const {
    Coord right = 0;
    for (const auto& object : mObjects)
        right = std::max<Coord>(right, object->GetBounds().x + object->GetBounds().width);
    return right;
}

OVLayout::AutoresizeResult OVLayout::SetAutoresizeViewSize(const CoordSize& size) {
    if (mAutoresizeSet && size == mAutoresizeSize) return kAutoresizeUnchanged;
    const bool first = !mAutoresizeSet;
    mAutoresizeSet = true;
    mAutoresizeSize = size;
    return first ? kAutoresizeAll : kAutoresizeAnchored;
}

} // namespace Quarn
