/*
 * Holds the styles, pictures, named styles and deletion marks of a theme and turns them into one
 * binary record and back. WriteRecord and ReadRecord do the work for both the file member and the
 * plain string forms, passing each style value through ValueWriter or ValueReader, which have to
 * agree on the byte order of every kind. The reader checks counts and keys as it goes and drops
 * the whole theme when one part is damaged. Named styles are looked up under the stylable type
 * that OVStyle gives for an object type. The layout functions at the end tie a theme to the
 * catalog member of its layout.
 */
#include "ovengine/ThemeDef.h"

#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "basekit/unistring.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVLayout.h"

namespace Quarn {

namespace {

// Version 1 kept no pictures, version 2 no named styles; both are still read,
// and a theme without named styles is still written as version 2.
constexpr uint8_t kThemeWithNamedStyles = 3;
constexpr uint8_t kThemeRecordVersion = 2;
constexpr uint8_t kThemeWithoutPictures = 1;
// Component, state, property, the kind byte and the least value.
constexpr size_t kNamedValueBytes = 3 * 4 + 1 + 4;
// Type, an empty name (its count) and the count of values.
constexpr size_t kNamedStyleBytes = 4 + 4 + 4;
// The type and the count of an empty name. Deleted names are checked less strictly than style
// names on reading, so an empty one can occur.
constexpr size_t kDeletedStyleBytes = 4 + 4;
// A count beyond this is a damaged record, not a theme.
constexpr uint32_t kMaxThemeValues = 100000;

// The bytes the stored forms take at least, so that a count is checked against
// what is left of the record before a list is made for it.
constexpr size_t kColorBytes = 4 * 4;
// A length is its value (8), its unit (4) and its auto value (4), 16 bytes in all; the sums below
// build on it.
constexpr size_t kLengthBytes = 8 + 4 + 4;
// 4 + 8 + 4 * 16 + 4 = 80: type, angle, the four end point lengths and the count of stops. The
// stops are left out because a gradient may have none, and a minimum set too high would refuse
// good records.
constexpr size_t kGradientBytes = 4 + 8 + 4 * kLengthBytes + 4;
constexpr size_t kGradientStopBytes = kColorBytes + 8;
// 4 + 80 + 8 = 92, as each image stores its gradient whatever its type is.
constexpr size_t kImageBytes = 4 + kGradientBytes + 8;
constexpr size_t kShadowBytes = 4 + 1 + kColorBytes + 4 * kLengthBytes;
constexpr size_t kSizeBytes = 2 * kLengthBytes + 4;
constexpr size_t kRepeatBytes = 4 + 4;
constexpr size_t kPositionBytes = 2 * kLengthBytes + 4;
// Key, type and the byte count; a picture has at least one byte.
constexpr size_t kPictureBytes = 8 + 4 + 4 + 1;
// Object type, component, state, property, the kind byte and the least value.
constexpr size_t kThemeValueBytes = 4 * 4 + 1 + 4;

// These numbers are stored in front of each value and run from 1 to 14. Renumbering or inserting
// one in the middle would make records already written read as other kinds; a new kind goes at the
// end and needs a branch in both PutValue and GetValue.
enum ValueKind : uint8_t {
    kIntValue = 1,
    kDoubleValue,
    kLengthValue,
    kRadiusValue,
    kBoxLengthsValue,
    kColorValue,
    kGradientValue,
    kImageValue,
    kImageListValue,
    kShadowListValue,
    kIntListValue,
    kSizeListValue,
    kRepeatListValue,
    kPositionListValue,
};

// Writes style values field by field in the order ValueReader takes them back. The field order and
// widths are the file format, so a change here needs the same change in the reader, in the minimum
// sizes above and in the record version.
class ValueWriter {
public:
    explicit ValueWriter(SwapOStream& out) : mOut(out) {}

    void Put(const OVStyle::Length& l) {
        mOut.Put(l.value);
        mOut.Put(l.unit);
        mOut.Put(l.autoValue);
    }
    void Put(const OVStyle::Color& c) {
        mOut.Put(c.red);
        mOut.Put(c.green);
        mOut.Put(c.blue);
        mOut.Put(c.alpha);
    }
    void Put(const OVStyle::Gradient& g) {
        mOut.Put(g.type);
        mOut.Put(g.angle);
        for (const OVStyle::Length* l : {&g.startX, &g.startY, &g.endX, &g.endY})
            Put(*l);
        mOut.Put(uint32_t(g.stops.size()));
        for (const OVStyle::GradientStop& stop : g.stops) {
            Put(stop.color);
            mOut.Put(stop.offset);
        }
    }
    void Put(const OVStyle::Image& i) {
        mOut.Put(i.type);
        Put(i.gradient);
        mOut.Put(i.pictureKey);
    }
    void Put(const OVStyle::Shadow& s) {
        mOut.Put(s.type);
        // Stored as one byte, which the reader takes as true for anything but 0.
        mOut.Put(uint8_t(s.inset));
        Put(s.color);
        for (const OVStyle::Length* l : {&s.offsetX, &s.offsetY, &s.blur, &s.spread})
            Put(*l);
    }
    void Put(const OVStyle::BackgroundSize& s) {
        Put(s.width);
        Put(s.height);
        mOut.Put(s.keyword);
    }
    void Put(const OVStyle::BackgroundRepeat& r) {
        mOut.Put(r.horizontal);
        mOut.Put(r.vertical);
    }
    void Put(const OVStyle::BackgroundPosition& p) {
        Put(p.x);
        Put(p.y);
        mOut.Put(p.keyword);
    }
    // The count goes first so that the reader can size its list; the items follow with no kind
    // byte of their own.
    template <typename T> void PutList(const std::vector<T>& list) {
        mOut.Put(uint32_t(list.size()));
        for (const T& item : list)
            Put(item);
    }
    // Lets PutList write a list of plain integers through the same call as the structured types.
    void Put(int32_t v) { mOut.Put(v); }

    /// False for a kind a theme does not store.
    bool PutValue(const OVStyle::Value& value) {
        // The kind byte is written inside each branch, so a value of an unstored kind puts nothing
        // out before false is returned. The caller has by then written the component, state and
        // property, which is why WriteRecord gives up the whole record in that case.
        return std::visit(
            [this](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>) {
                    mOut.Put(uint8_t(kIntValue));
                    mOut.Put(v);
                } else if constexpr (std::is_same_v<T, double>) {
                    mOut.Put(uint8_t(kDoubleValue));
                    mOut.Put(v);
                } else if constexpr (std::is_same_v<T, OVStyle::Length>) {
                    mOut.Put(uint8_t(kLengthValue));
                    Put(v);
                } else if constexpr (std::is_same_v<T, OVStyle::Radius>) {
                    mOut.Put(uint8_t(kRadiusValue));
                    Put(v.horizontal);
                    Put(v.vertical);
                } else if constexpr (std::is_same_v<T, OVStyle::BoxLengths>) {
                    mOut.Put(uint8_t(kBoxLengthsValue));
                    for (const OVStyle::Length* l : {&v.top, &v.right, &v.bottom, &v.left})
                        Put(*l);
                } else if constexpr (std::is_same_v<T, OVStyle::Color>) {
                    mOut.Put(uint8_t(kColorValue));
                    Put(v);
                } else if constexpr (std::is_same_v<T, OVStyle::Gradient>) {
                    mOut.Put(uint8_t(kGradientValue));
                    Put(v);
                } else if constexpr (std::is_same_v<T, OVStyle::Image>) {
                    mOut.Put(uint8_t(kImageValue));
                    Put(v);
                } else if constexpr (std::is_same_v<T, std::vector<OVStyle::Image>>) {
                    mOut.Put(uint8_t(kImageListValue));
                    PutList(v);
                } else if constexpr (std::is_same_v<T, std::vector<OVStyle::Shadow>>) {
                    mOut.Put(uint8_t(kShadowListValue));
                    PutList(v);
                } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
                    mOut.Put(uint8_t(kIntListValue));
                    PutList(v);
                } else if constexpr (std::is_same_v<T, std::vector<OVStyle::BackgroundSize>>) {
                    mOut.Put(uint8_t(kSizeListValue));
                    PutList(v);
                } else if constexpr (std::is_same_v<T, std::vector<OVStyle::BackgroundRepeat>>) {
                    mOut.Put(uint8_t(kRepeatListValue));
                    PutList(v);
                } else if constexpr (std::is_same_v<T, std::vector<OVStyle::BackgroundPosition>>) {
                    mOut.Put(uint8_t(kPositionListValue));
                    PutList(v);
                } else {
                    return false;
                }
                return true;
            },
            value);
    }

private:
    SwapOStream& mOut;
};

// The counterpart of ValueWriter. The Get functions report nothing themselves: a failure stays in
// the stream, and GetValue asks the record once at the end whether all went well.
class ValueReader {
public:
    explicit ValueReader(NodeRecordReader& record) : mRecord(record), mIn(record.Stream()) {}

    void Get(OVStyle::Length& l) { ReadStoredLength(mIn, l); }
    void Get(OVStyle::Color& c) { ReadStoredColor(mIn, c); }
    void Get(OVStyle::Gradient& g) {
        mIn.Get(g.type);
        GetNumber(g.angle);
        for (OVStyle::Length* l : {&g.startX, &g.startY, &g.endX, &g.endY})
            Get(*l);
        // The count is held against the bytes left before the list is sized: 1000 stops need at
        // least 24000 more bytes, so a damaged count cannot cause a huge allocation.
        g.stops.resize(GetCount(kGradientStopBytes));
        for (OVStyle::GradientStop& stop : g.stops) {
            Get(stop.color);
            GetNumber(stop.offset);
        }
    }
    void Get(OVStyle::Image& i) {
        mIn.Get(i.type);
        Get(i.gradient);
        mIn.Get(i.pictureKey);
    }
    void Get(OVStyle::Shadow& s) {
        uint8_t inset = 0;
        mIn.Get(s.type);
        mIn.Get(inset);
        s.inset = inset != 0;
        Get(s.color);
        for (OVStyle::Length* l : {&s.offsetX, &s.offsetY, &s.blur, &s.spread})
            Get(*l);
    }
    void Get(OVStyle::BackgroundSize& s) {
        Get(s.width);
        Get(s.height);
        mIn.Get(s.keyword);
    }
    void Get(OVStyle::BackgroundRepeat& r) {
        mIn.Get(r.horizontal);
        mIn.Get(r.vertical);
    }
    void Get(OVStyle::BackgroundPosition& p) {
        Get(p.x);
        Get(p.y);
        mIn.Get(p.keyword);
    }
    void Get(int32_t& v) { mIn.Get(v); }
    // itemBytes is the least an item takes in the record, not its size in memory. One larger than
    // the true minimum would turn away good lists.
    template <typename T> std::vector<T> GetList(size_t itemBytes) {
        std::vector<T> list(GetCount(itemBytes));
        for (T& item : list)
            Get(item);
        return list;
    }

    // False when the kind byte is absent or unknown, or when the stream failed within the value.
    // The value may already have been assigned by then, so callers use it only after true.
    bool GetValue(OVStyle::Value& value) {
        uint8_t kind = 0;
        if (mIn.Get(kind).fail()) return false;
        switch (kind) {
        case kIntValue:
            value = GetAs<int32_t>();
            break;
        case kDoubleValue: {
            double v = 0;
            GetNumber(v);
            value = v;
            break;
        }
        case kLengthValue:
            value = GetAs<OVStyle::Length>();
            break;
        case kRadiusValue: {
            OVStyle::Radius r;
            Get(r.horizontal);
            Get(r.vertical);
            value = r;
            break;
        }
        case kBoxLengthsValue: {
            OVStyle::BoxLengths b;
            for (OVStyle::Length* l : {&b.top, &b.right, &b.bottom, &b.left})
                Get(*l);
            value = b;
            break;
        }
        case kColorValue:
            value = GetAs<OVStyle::Color>();
            break;
        case kGradientValue:
            value = GetAs<OVStyle::Gradient>();
            break;
        case kImageValue:
            value = GetAs<OVStyle::Image>();
            break;
        case kImageListValue:
            value = GetList<OVStyle::Image>(kImageBytes);
            break;
        case kShadowListValue:
            value = GetList<OVStyle::Shadow>(kShadowBytes);
            break;
        case kIntListValue:
            value = GetList<int32_t>(4);
            break;
        case kSizeListValue:
            value = GetList<OVStyle::BackgroundSize>(kSizeBytes);
            break;
        case kRepeatListValue:
            value = GetList<OVStyle::BackgroundRepeat>(kRepeatBytes);
            break;
        case kPositionListValue:
            value = GetList<OVStyle::BackgroundPosition>(kPositionBytes);
            break;
        // The length of an unknown kind cannot be told, so there is no skipping it to reach the
        // next value; the whole read has to stop.
        default:
            return false;
        }
        return mRecord.IsGood();
    }

private:
    template <typename T> T GetAs() {
        T v{};
        Get(v);
        return v;
    }
    // A count the record cannot hold leaves the stream failed and the list empty.
    uint32_t GetCount(size_t itemBytes) {
        uint32_t count = 0;
        mIn.GetCount(count, itemBytes, kMaxThemeValues);
        return count;
    }
    // Angles, stop offsets and plain doubles from the record are read against the range of plus or
    // minus Coord::kMaximum.
    void GetNumber(double& v) { mIn.GetInRange(v, -Coord::kMaximum, Coord::kMaximum); }

    NodeRecordReader& mRecord;
    SwapIStream& mIn;
};

} // namespace

// None when the theme says nothing about the type. The pointer leads into mStyles, so it must not
// be kept across Clear or any of the reading functions, which clear first.
const OVStyle* ThemeDef::GetStyle(int32_t objectType) const {
    const auto it = mStyles.find(objectType);
    return it == mStyles.end() ? nullptr : &it->second;
}

// Answers the key of the new picture, or 0 when it is empty, too large or one too many. 0 is thus
// free to mean no picture, and ReadRecord refuses it as a stored key.
uint64_t ThemeDef::AddPicture(Picture picture) {
    if (picture.bytes.empty() || picture.bytes.size() > kMaxPictureBytes || mPictures.size() >= kMaxPictures)
        return 0;
    // One above the highest key, not the first free one: with keys 1, 2 and 5 the next is 6.
    // Images refer to pictures by key, so a key in use must not be given out twice.
    const uint64_t key = mPictures.empty() ? 1 : mPictures.rbegin()->first + 1;
    mPictures.emplace(key, std::move(picture));
    return key;
}

const ThemeDef::Picture* ThemeDef::GetPicture(uint64_t key) const {
    const auto it = mPictures.find(key);
    return it == mPictures.end() ? nullptr : &it->second;
}

// The record is built in full before the file is touched, so a theme that cannot be stored leaves
// the member as it was.
DBError ThemeDef::Write(KTPosition& layoutMember) const {
    NodeRecordWriter record;
    if (DBError error = WriteRecord(record); error.IsError()) return error;
    return record.PutAt(layoutMember, KLayoutStyleDefs);
}

// On an error the string comes back empty instead of holding half a record.
DBError ThemeDef::WriteBytes(std::string& bytes) const {
    NodeRecordWriter record;
    DBError error = WriteRecord(record);
    bytes = error.IsError() ? std::string() : record.GetBytes();
    return error;
}

// The order is version, value count, values, pictures, and for version 3 the named styles and the
// deleted ones. An empty theme takes 9 bytes: 1 for the version, 4 for the value count and 4 for
// the picture count. One integer value adds 21 bytes, making 30.
DBError ThemeDef::WriteRecord(NodeRecordWriter& record) const {
    SwapOStream& out = record.Stream();
    uint32_t count = 0;
    // The count stands before the values in the record, so it takes a pass of its own over the
    // same styles.
    for (const auto& [type, style] : mStyles)
        style.ForEachValue([&count](auto, auto, auto, const auto&) { ++count; });
    out.Put(mCustomStyles.empty() && mDeleted.empty() ? kThemeRecordVersion : kThemeWithNamedStyles);
    out.Put(count);
    ValueWriter writer(out);
    bool storable = true;
    for (const auto& [kind, style] : mStyles) {
        // Clang before 16 cannot capture a structured binding in a lambda;
        // the lambda captures a plain copy of the kind.
        const int32_t type = kind;
        style.ForEachValue([&](OVStyle::Component component, OVStyle::State state, OVStyle::Property property,
                               const OVStyle::Value& value) {
            out.Put(type);
            out.Put(int32_t(component));
            out.Put(state.value);
            out.Put(int32_t(property));
            // PutValue stands first so that it runs for each value; the other operand keeps an
            // earlier failure from being overwritten.
            storable = writer.PutValue(value) && storable;
        });
    }
    // Leaves the count and the bytes out of step in the record, which does no harm as both callers
    // discard it on an error.
    if (!storable) return DBError(DBError::kInvalidRequest);
    out.Put(uint32_t(mPictures.size()));
    for (const auto& [key, picture] : mPictures) {
        out.Put(key);
        out.Put(picture.type);
        out.Put(uint32_t(picture.bytes.size()));
        // The picture bytes go out unchanged, with the size just written as the only mark of where
        // they end.
        out->write(reinterpret_cast<const char*>(picture.bytes.data()), std::streamsize(picture.bytes.size()));
    }
    // The same condition chose the version above. The two must stay alike, because a reader that
    // finds version 3 expects both the style count and the deleted count, even when one of them is
    // 0.
    if (mCustomStyles.empty() && mDeleted.empty()) return DBError();
    out.Put(uint32_t(mCustomStyles.size()));
    for (const auto& [id, style] : mCustomStyles) {
        out.Put(id.type);
        out.Put(id.name);
        // Has to equal the number of values ForEachValue visits, since the reader takes exactly
        // this many before it looks for the next style.
        out.Put(uint32_t(style.GetValueCount()));
        style.ForEachValue([&](OVStyle::Component component, OVStyle::State state, OVStyle::Property property,
                               const OVStyle::Value& value) {
            out.Put(int32_t(component));
            out.Put(state.value);
            out.Put(int32_t(property));
            storable = writer.PutValue(value) && storable;
        });
    }
    out.Put(uint32_t(mDeleted.size()));
    for (const StyleId& id : mDeleted) {
        out.Put(id.type);
        out.Put(id.name);
    }
    return storable ? DBError() : DBError(DBError::kInvalidRequest);
}

// A layout without a stored theme is no error: the theme is then empty and the answer is success.
DBError ThemeDef::Read(KTPosition& layoutMember) {
    Clear();
    NodeRecordReader record;
    if (!record.ReadFrom(layoutMember, KLayoutStyleDefs)) return DBError();
    return ReadRecord(record);
}

// Empty bytes stand for an empty theme, as a missing record does in Read.
DBError ThemeDef::ReadBytes(std::string bytes) {
    Clear();
    if (bytes.empty()) return DBError();
    NodeRecordReader record;
    record.SetBytes(std::move(bytes));
    return ReadRecord(record);
}

// Expects a cleared theme, which Read and ReadBytes see to. Each step runs only while good holds,
// so the first bad field ends the reading.
DBError ThemeDef::ReadRecord(NodeRecordReader& record) {
    SwapIStream& in = record.Stream();
    uint8_t version = 0;
    uint32_t count = 0;
    in.Get(version);
    in.GetCount(count, kThemeValueBytes, kMaxThemeValues);
    // Versions 1 to 3 pass. A higher one is refused, as its layout is not known here.
    bool good = record.IsGood() && version >= kThemeWithoutPictures && version <= kThemeWithNamedStyles;
    ValueReader reader(record);
    for (uint32_t i = 0; good && i < count; ++i) {
        int32_t type = 0, component = 0, state = 0, property = 0;
        in.Get(type);
        in.Get(component);
        in.Get(state);
        in.Get(property);
        OVStyle::Value value;
        good = record.IsGood() && reader.GetValue(value);
        if (good)
            mStyles[type].Set(OVStyle::Component(component), OVStyle::State{state},
                              OVStyle::Property(property), std::move(value));
    }
    uint32_t pictures = 0;
    // A version 1 record ends after the values, so looking for a picture count there would fail a
    // good record.
    if (good && version >= kThemeRecordVersion) {
        in.GetCount(pictures, kPictureBytes, kMaxPictures);
        good = record.IsGood();
    }
    for (uint32_t i = 0; good && i < pictures; ++i) {
        uint64_t key = 0;
        Picture picture;
        uint32_t size = 0;
        in.Get(key);
        in.Get(picture.type);
        in.GetCount(size, 1, kMaxPictureBytes);
        // A key of 0 would never be found by ReadLayoutPicture, and a repeated key would leave it
        // unclear which picture an image means; both count as damage.
        good = record.IsGood() && size > 0 && key != 0 && !mPictures.contains(key);
        if (!good) break;
        // The size has been checked against the limit and the bytes left, so it can be allocated
        // now.
        picture.bytes.resize(size);
        in->read(reinterpret_cast<char*>(picture.bytes.data()), std::streamsize(size));
        good = record.IsGood();
        if (good) mPictures.emplace(key, std::move(picture));
    }
    if (good && version >= kThemeWithNamedStyles) good = ReadNamedStyles(record);
    if (good) return DBError();
    // Takes away what was read before the damage, so the caller gets a whole theme or an empty one
    // with the error.
    Clear();
    return DBError(DBError::kFileDamaged);
}

// Reads the two lists that version 3 adds. On false, styles may already have been added;
// ReadRecord clears them.
bool ThemeDef::ReadNamedStyles(NodeRecordReader& record) {
    SwapIStream& in = record.Stream();
    ValueReader reader(record);
    uint32_t styles = 0;
    in.GetCount(styles, kNamedStyleBytes, kMaxCustomStyles);
    bool good = record.IsGood();
    for (uint32_t i = 0; good && i < styles; ++i) {
        StyleId id;
        uint32_t values = 0;
        in.Get(id.type);
        in.Get(id.name);
        in.GetCount(values, kNamedValueBytes, kMaxThemeValues);
        // A name the program would refuse is a damaged record, not a style.
        good = record.IsGood() && CheckNewStyleName(id.type, id.name) == NameCheck::kGood;
        OVStyle style;
        for (uint32_t v = 0; good && v < values; ++v) {
            int32_t component = 0, state = 0, property = 0;
            in.Get(component);
            in.Get(state);
            in.Get(property);
            OVStyle::Value value;
            good = record.IsGood() && reader.GetValue(value);
            if (good)
                style.Set(OVStyle::Component(component), OVStyle::State{state}, OVStyle::Property(property),
                          std::move(value));
        }
        // Added only once all its values are read. The name check above looks at the styles added
        // so far, so two names in one record that differ only in letter case, such as "Title" and
        // "TITLE" of the same type, make the record damaged.
        if (good) mCustomStyles.emplace(std::move(id), std::move(style));
    }
    uint32_t deleted = 0;
    if (good) {
        in.GetCount(deleted, kDeletedStyleBytes, kMaxCustomStyles);
        good = record.IsGood();
    }
    for (uint32_t i = 0; good && i < deleted; ++i) {
        StyleId id;
        in.Get(id.type);
        in.Get(id.name);
        // Only the length is checked here: a deletion mark may name a style that this theme does
        // not hold, and a repeated mark is simply merged by the set.
        good = record.IsGood() && id.name.size() <= kMaxStyleNameLength;
        if (good) mDeleted.insert(std::move(id));
    }
    return good;
}

void ThemeDef::Clear() {
    mStyles.clear();
    mPictures.clear();
    mCustomStyles.clear();
    mDeleted.clear();
}

namespace {

// An empty name is blank too, as the loop then finds nothing to object to. The last two codes are
// the no-break space and the ideographic space.
bool IsBlank(const unistring& name) {
    for (char16_t c : name)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != 0x00A0 && c != 0x3000) return false;
    return true;
}

} // namespace

// Tells whether a style of the type may take the name, looking in this theme and, when given, in a
// second one. The tests go from blank to too long to in use, and the first that applies is
// answered. Names are compared with their case folded and only within the same stylable type.
ThemeDef::NameCheck ThemeDef::CheckNewStyleName(int32_t type, const unistring& name, const ThemeDef* also,
                                                const unistring& renamed) const {
    if (IsBlank(name)) return NameCheck::kEmpty;
    if (name.size() > kMaxStyleNameLength) return NameCheck::kTooLong;
    const int32_t kind = OVStyle::GetStylableType(type);
    const unistring folded = FoldCase(name);
    const unistring foldedRenamed = renamed.empty() ? unistring() : FoldCase(renamed);
    for (const ThemeDef* sheet : {this, also}) {
        if (!sheet) continue;
        for (const auto& [id, style] : sheet->mCustomStyles) {
            // A style of the second theme that is marked deleted in this one no longer holds its
            // name, so the name can be used again.
            if (id.type != kind || (sheet == also && IsDeleted(id.type, id.name))) continue;
            const unistring other = FoldCase(id.name);
            // A style may take its own name in another letter case.
            if (other == folded && other != foldedRenamed) return NameCheck::kInUse;
        }
    }
    return NameCheck::kGood;
}

// Gives the type under which an object's style is looked up. Fields are split by how they are
// displayed: the two lists and the calendar share one type, check boxes and radio buttons another,
// and the rest use the plain field type. Other objects keep their own type.
int32_t ThemeDef::StyleTypeOf(const LayoutObject& object) {
    if (object.GetType() != LayoutObject::kFieldObject) return object.GetType();
    switch (FieldLayoutObject::DisplayTypeOf(object)) {
    case FieldLayoutObject::kDropDownList:
    case FieldLayoutObject::kPopUpMenu:
    case FieldLayoutObject::kDropDownCalendar:
        return OVStyle::kFieldPopUpMenu;
    case FieldLayoutObject::kCheckBoxSet:
    case FieldLayoutObject::kRadioButtonSet:
        return OVStyle::kFieldOptions;
    default:
        return OVStyle::kField;
    }
}

// The type is mapped first, so object types with the same stylable type find the same style. An
// empty name means no named style and gives none.
const OVStyle* ThemeDef::GetCustomStyle(int32_t type, const unistring& name) const {
    if (name.empty()) return nullptr;
    const auto found = mCustomStyles.find(StyleId{OVStyle::GetStylableType(type), name});
    return found == mCustomStyles.end() ? nullptr : &found->second;
}

// Adds the style or replaces the one of that name. Neither the name nor the number of styles is
// checked; a caller with a new name asks CheckNewStyleName first, because a refused name makes the
// stored record unreadable.
void ThemeDef::SetCustomStyle(int32_t type, const unistring& name, OVStyle style) {
    StyleId id{OVStyle::GetStylableType(type), name};
    // A style that exists must not also be marked deleted. This comes before the next line, which
    // moves the id away.
    mDeleted.erase(id);
    mCustomStyles[std::move(id)] = std::move(style);
}

// Leaves a mark even when this theme has no such style, so that a style of that name in another
// theme can be treated as deleted. The answer tells only whether one was removed here.
bool ThemeDef::DeleteStyle(int32_t type, const unistring& name) {
    StyleId id{OVStyle::GetStylableType(type), name};
    const bool had = mCustomStyles.erase(id) > 0;
    mDeleted.insert(std::move(id));
    return had;
}

bool ThemeDef::IsDeleted(int32_t type, const unistring& name) const {
    return mDeleted.contains(StyleId{OVStyle::GetStylableType(type), name});
}

// False when there is no style named from. The old name stays behind as a deletion mark, and a
// style already named to is replaced, so the new name is to be checked beforehand.
bool ThemeDef::RenameStyle(int32_t type, const unistring& from, const unistring& to) {
    const OVStyle* style = GetCustomStyle(type, from);
    if (!style) return false;
    if (from == to) return true;
    // A copy is needed because DeleteStyle erases the entry that style points into.
    OVStyle kept = *style;
    DeleteStyle(type, from);
    SetCustomStyle(type, to, std::move(kept));
    return true;
}

// Compares the stored forms, which covers values, pictures, named styles and deletion marks in one
// go. Picture keys count too: the same two pictures added in the opposite order make the themes
// differ. Against an empty theme only named styles matter, and a theme that cannot be written is
// answered as not differing.
bool ThemeDef::DiffersFromTheme(const ThemeDef& own) const {
    if (own.IsEmpty()) return HasNamedStyles();
    std::string mine, theirs;
    if (WriteBytes(mine).IsError() || own.WriteBytes(theirs).IsError()) return false;
    return mine != theirs;
}

// Sets the named style's values on top of the given style. Nothing is removed first, so values the
// named style lacks stay as they were; without such a style the given one is untouched.
bool ThemeDef::LayerCustomStyle(int32_t type, const unistring& name, OVStyle& style) const {
    const OVStyle* custom = GetCustomStyle(type, name);
    if (!custom) return false;
    custom->ForEachValue([&style](OVStyle::Component component, OVStyle::State state, OVStyle::Property property,
                                  const OVStyle::Value& value) { style.Set(component, state, property, value); });
    return true;
}

// When the layout's member cannot be reached, theme keeps what it held before; otherwise Read
// clears it first.
DBError ThemeDef::ReadLayoutTheme(const OVLayout& layout, ThemeDef& theme) {
    KTPosition member;
    DBError error = member.SetAnchor(layout.GetParentCatalog().GetFile(), CatalogMemberPath(layout));
    return error.IsError() ? error : theme.Read(member);
}

// Reads the layout's whole theme for a single picture, so a caller that needs several does better
// with ReadLayoutTheme and GetPicture. The picture is copied because the theme ends with this
// call, and it is left alone on false.
bool ThemeDef::ReadLayoutPicture(const OVLayout& layout, uint64_t key, Picture& picture) {
    ThemeDef theme;
    if (key == 0 || ReadLayoutTheme(layout, theme).IsError()) return false;
    const Picture* found = theme.GetPicture(key);
    if (!found) return false;
    picture = *found;
    return true;
}

// Each step runs only if those before it gave no error, so the first error is the one returned and
// Commit is reached only after the theme has been written.
DBError ThemeDef::WriteLayoutTheme(const OVLayout& layout, const ThemeDef& theme) {
    KTFile& file = layout.GetParentCatalog().GetFile();
    KTTransaction transaction(file);
    DBError error = transaction.GetError();
    KTPosition member;
    if (!error.IsError()) error = member.SetAnchor(file, CatalogMemberPath(layout));
    if (!error.IsError()) error = theme.Write(member);
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

} // namespace Quarn
