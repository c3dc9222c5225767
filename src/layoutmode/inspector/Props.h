#pragma once

#include "basekit/NotificationSubject.h"
#include "basekit/TextStyles.h"
#include "basekit/unistring.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/OVStyle.h"
#include "ui/dialogs/DialogConversions.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Quarn {
class DBFileUser;
class OVFileUser;
class OVWindowModel;
} // namespace Quarn

class PropFormatter;

/// The one message every prop change is announced with.
inline constexpr int32_t kPropChangedMessage = 1;

/// What a calculation entry checks a formula against: the file and the table
/// the formula is evaluated in, and the entry's option bits.
struct CalcValidatorModel {
    Quarn::OVFileUser* fileUser{nullptr};
    Quarn::KTKey<5> tableKey;
    int32_t options{0};
    int32_t moreOptions{0};
    bool operator==(const CalcValidatorModel& other) const {
        return fileUser == other.fileUser && tableKey == other.tableKey && options == other.options &&
               moreOptions == other.moreOptions;
    }
};

/// One entry of the custom-style list the inspector offers.
struct CustomStyleCommand {
    Quarn::unistring title;
    Quarn::unistring subtitle;
    int32_t command{-1};
    bool isDefault{false};
    bool isModified{false};
    bool isChecked{false};
    bool isSeparator{false};
    int32_t styleID{-1};
    bool isOverride{false};
    bool operator==(const CustomStyleCommand&) const = default;
};

/// An image together with the file whose picture library it belongs to.
struct PropImageValue {
    Quarn::OVStyle::Image image;
    Quarn::DBFileUser* file{nullptr};
    bool operator==(const PropImageValue&) const = default;
};

using PropTabList = std::vector<Quarn::ParagraphStyle::TabInfo>;
using PropStringList = std::vector<Quarn::unistring>;
using PropKeyedStringList = std::vector<std::pair<int32_t, Quarn::unistring>>;
using PropCatalogMemberList = std::vector<std::pair<Quarn::KTKey<7>, Quarn::unistring>>;
using PropCustomStyleList = std::vector<CustomStyleCommand>;

/// The kinds of value a prop can hold; a prop answers the getters of its own
/// kind and the kind's default for every other.
enum class PropKind : int32_t {
    kBool,
    kChar,
    kUChar,
    kShort,
    kUShort,
    kInt,
    kUInt,
    kFloat,
    kDouble,
    kUnistring,
    kColor,
    kCoord,
    kGradient,
    kImage,
    kState,
    kComponent,
    kBorderImageInfo,
    kTabInfo,
    kFieldSpec,
    kValueListKey,
    kUnistringVector,
    kUnistringKeyVector,
    kCatalogMemberVector,
    kCalcValidatorModel,
    kCustomStyleModel,
};

template <PropKind K> struct PropKindTraits;
#define OV_PROP_KIND(kind, type)                                                                                       \
    template <> struct PropKindTraits<PropKind::kind> {                                                               \
        using Type = type;                                                                                             \
    };
OV_PROP_KIND(kBool, bool)
OV_PROP_KIND(kChar, int8_t)
OV_PROP_KIND(kUChar, uint8_t)
OV_PROP_KIND(kShort, int16_t)
OV_PROP_KIND(kUShort, uint16_t)
OV_PROP_KIND(kInt, int32_t)
OV_PROP_KIND(kUInt, uint32_t)
OV_PROP_KIND(kFloat, float)
OV_PROP_KIND(kDouble, double)
OV_PROP_KIND(kUnistring, Quarn::unistring)
OV_PROP_KIND(kColor, Quarn::OVStyle::Color)
OV_PROP_KIND(kCoord, Quarn::OVStyle::Coordinate)
OV_PROP_KIND(kGradient, Quarn::OVStyle::Gradient)
OV_PROP_KIND(kImage, PropImageValue)
OV_PROP_KIND(kState, Quarn::OVStyle::State)
OV_PROP_KIND(kComponent, Quarn::OVStyle::Component)
OV_PROP_KIND(kBorderImageInfo, Quarn::OVStyle::BorderImageInfo)
OV_PROP_KIND(kTabInfo, PropTabList)
OV_PROP_KIND(kFieldSpec, Quarn::DBFieldSpec)
OV_PROP_KIND(kValueListKey, Quarn::KTKey<5>)
OV_PROP_KIND(kUnistringVector, PropStringList)
OV_PROP_KIND(kUnistringKeyVector, PropKeyedStringList)
OV_PROP_KIND(kCatalogMemberVector, PropCatalogMemberList)
OV_PROP_KIND(kCalcValidatorModel, CalcValidatorModel)
OV_PROP_KIND(kCustomStyleModel, PropCustomStyleList)
#undef OV_PROP_KIND
template <PropKind K> using PropValueOf = typename PropKindTraits<K>::Type;

/// The value a getter of kind K answers when the prop holds another kind, or
/// when a proxy has no target.
template <PropKind K> const PropValueOf<K>& PropDefaultOf();

/// The client face of a prop: what a prop and a proxy standing for one both
/// answer, so that a client cannot tell them apart. Every change is announced
/// with kPropChangedMessage.
class PropBase : public Quarn::NotificationSubject {
public:
    ~PropBase() override = default;

    virtual int32_t GetType() const = 0;
    virtual Quarn::unistring GetKey() const = 0;
    virtual double GetMin() const = 0;
    virtual void SetMin(double limit) = 0;
    virtual double GetMax() const = 0;
    virtual void SetMax(double limit) = 0;
    virtual bool IsMixed() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetMixed(bool mixed) = 0;
    virtual void SetEnabled(bool enabled) = 0;

    bool GetBool() const { return GetBoolValue(); }
    int8_t GetChar() const { return Get<PropKind::kChar>(); }
    uint8_t GetUChar() const { return Get<PropKind::kUChar>(); }
    int16_t GetShort() const { return Get<PropKind::kShort>(); }
    uint16_t GetUShort() const { return Get<PropKind::kUShort>(); }
    int32_t GetInt() const { return Get<PropKind::kInt>(); }
    uint32_t GetUInt() const { return Get<PropKind::kUInt>(); }
    float GetFloat() const { return Get<PropKind::kFloat>(); }
    double GetDouble() const { return Get<PropKind::kDouble>(); }
    Quarn::unistring GetUnistring() const { return Get<PropKind::kUnistring>(); }
    const Quarn::OVStyle::Color& GetColor() const { return Get<PropKind::kColor>(); }
    const Quarn::OVStyle::Coordinate& GetCoord() const { return Get<PropKind::kCoord>(); }
    const Quarn::OVStyle::Gradient& GetGradient() const { return Get<PropKind::kGradient>(); }
    const PropImageValue& GetImage() const { return Get<PropKind::kImage>(); }
    Quarn::OVStyle::State GetState() const { return Get<PropKind::kState>(); }
    const Quarn::OVStyle::BorderImageInfo& GetBorderImageInfo() const { return Get<PropKind::kBorderImageInfo>(); }
    const PropTabList& GetTabInfo() const { return Get<PropKind::kTabInfo>(); }
    const Quarn::DBFieldSpec& GetFieldSpec() const { return Get<PropKind::kFieldSpec>(); }
    const Quarn::KTKey<5>& GetValueListKey() const { return Get<PropKind::kValueListKey>(); }
    const PropStringList& GetUnistringVector() const { return Get<PropKind::kUnistringVector>(); }
    const PropKeyedStringList& GetUnistringKeyVector() const { return Get<PropKind::kUnistringKeyVector>(); }
    const PropCatalogMemberList& GetCatalogMemberVector() const { return Get<PropKind::kCatalogMemberVector>(); }
    const CalcValidatorModel& GetCalcValidatorModel() const { return Get<PropKind::kCalcValidatorModel>(); }
    const PropCustomStyleList& GetCustomStyleModel() const { return Get<PropKind::kCustomStyleModel>(); }

    /// Client edits: each is announced with the prop's fromModel mark clear.
    void SetBool(bool v) { Set<PropKind::kBool>(v); }
    void SetChar(int8_t v) { Set<PropKind::kChar>(v); }
    void SetUChar(uint8_t v) { Set<PropKind::kUChar>(v); }
    void SetShort(int16_t v) { Set<PropKind::kShort>(v); }
    void SetUShort(uint16_t v) { Set<PropKind::kUShort>(v); }
    void SetInt(int32_t v) { Set<PropKind::kInt>(v); }
    void SetUInt(uint32_t v) { Set<PropKind::kUInt>(v); }
    void SetFloat(float v) { Set<PropKind::kFloat>(v); }
    void SetDouble(double v) { Set<PropKind::kDouble>(v); }
    void SetUnistring(const Quarn::unistring& v) { Set<PropKind::kUnistring>(v); }
    void SetColor(const Quarn::OVStyle::Color& v) { Set<PropKind::kColor>(v); }
    void SetCoord(const Quarn::OVStyle::Coordinate& v) { Set<PropKind::kCoord>(v); }
    void SetGradient(const Quarn::OVStyle::Gradient& v) { Set<PropKind::kGradient>(v); }
    void SetImage(const PropImageValue& v) { Set<PropKind::kImage>(v); }
    void SetState(Quarn::OVStyle::State v) { Set<PropKind::kState>(v); }
    void SetComponent(Quarn::OVStyle::Component v) { Set<PropKind::kComponent>(v); }
    void SetBorderImageInfo(const Quarn::OVStyle::BorderImageInfo& v) { Set<PropKind::kBorderImageInfo>(v); }
    void SetTabInfo(const PropTabList& v) { Set<PropKind::kTabInfo>(v); }
    void SetFieldSpec(const Quarn::DBFieldSpec& v) { Set<PropKind::kFieldSpec>(v); }
    void SetValueListKey(const Quarn::KTKey<5>& v) { Set<PropKind::kValueListKey>(v); }
    void SetUnistringVector(const PropStringList& v) { Set<PropKind::kUnistringVector>(v); }
    void SetUnistringKeyVector(const PropKeyedStringList& v) { Set<PropKind::kUnistringKeyVector>(v); }
    void SetCustomStyleModel(const PropCustomStyleList& v) { Set<PropKind::kCustomStyleModel>(v); }

    /// The held value when the prop holds kind K, else K's default.
    template <PropKind K> const PropValueOf<K>& Get() const {
        const void* value = ValueOf(K);
        return value ? *static_cast<const PropValueOf<K>*>(value) : PropDefaultOf<K>();
    }
    template <PropKind K> void Set(const PropValueOf<K>& value) { ClientStore(K, &value); }

protected:
    // A proxy reads and writes through the prop it follows.
    friend class PropProxy;
    /// The held value of kind `kind`; null when the prop holds another kind.
    virtual const void* ValueOf(PropKind kind) const = 0;
    /// A client store of a value of `kind`; nothing for another kind.
    virtual void ClientStore(PropKind kind, const void* value) = 0;
    /// An enablement answers its value and its enabled flag together.
    virtual bool GetBoolValue() const { return Get<PropKind::kBool>(); }
};

/// A prop of a property group: the client face plus the update cycle that the
/// property managers drive. Reading several objects into one prop: BeginUpdate
/// resets it, the first merged value sets and enables it, a later different
/// value makes it mixed and the first stays; EndUpdate announces only a change.
class Prop : public PropBase {
public:
    Prop(Quarn::unistring key, PropFormatter* formatter, double min = 0, double max = 0)
        : mFormatter(formatter), mMin(min), mMax(max), mKey(std::move(key)) {}

    PropFormatter* GetFormatter() const { return mFormatter; }

    int32_t GetType() const override { return 0; }
    Quarn::unistring GetKey() const override { return mKey; }
    const Quarn::unistring& Key() const { return mKey; }
    double GetMin() const override { return mMin; }
    void SetMin(double limit) override;
    double GetMax() const override { return mMax; }
    void SetMax(double limit) override;
    bool IsMixed() const override { return mMixed && !mNeverMixed; }
    bool IsEnabled() const override { return mEnabled; }
    void SetMixed(bool mixed) override;
    void SetEnabled(bool enabled) override;

    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual bool HasChanged() const { return mChanged; }
    bool WasMixed() const { return mPreviousMixed && !mNeverMixed; }
    bool IsNeverMixed() const { return mNeverMixed; }
    void SetNeverMixed(bool neverMixed) { mNeverMixed = neverMixed; }
    int32_t GetDefault() const { return mDefaultValue; }
    void SetDefault(int32_t value) { mDefaultValue = value; }
    bool IsEmpty() const { return mEmpty; }
    bool IsFromModel() const { return mFromModel; }
    bool IsUpdating() const { return mUpdating; }

    /// True when retargeting a proxy from this prop to the other must be
    /// announced; structured kinds always answer true.
    virtual bool DiffersFrom(const Prop& other) const;

    Quarn::OVStyle::Component GetComponent() const { return Get<PropKind::kComponent>(); }

    template <PropKind K> const PropValueOf<K>& GetPrevious() const {
        const void* value = PreviousOf(K);
        return value ? *static_cast<const PropValueOf<K>*>(value) : PropDefaultOf<K>();
    }
    bool GetPreviousBool() const { return GetPrevious<PropKind::kBool>(); }
    int16_t GetPreviousShort() const { return GetPrevious<PropKind::kShort>(); }
    int32_t GetPreviousInt() const { return GetPrevious<PropKind::kInt>(); }
    float GetPreviousFloat() const { return GetPrevious<PropKind::kFloat>(); }

    /// A store with its origin: a manager refreshing a prop outside an update
    /// cycle stores with fromModel true so that its own observer ignores it.
    template <PropKind K> void Store(const PropValueOf<K>& value, bool fromModel) { StoreValue(K, &value, fromModel); }
    void StoreBool(bool v, bool fromModel) { Store<PropKind::kBool>(v, fromModel); }
    void StoreShort(int16_t v, bool fromModel) { Store<PropKind::kShort>(v, fromModel); }
    void StoreInt(int32_t v, bool fromModel) { Store<PropKind::kInt>(v, fromModel); }
    void StoreUInt(uint32_t v, bool fromModel) { Store<PropKind::kUInt>(v, fromModel); }
    void StoreFloat(float v, bool fromModel) { Store<PropKind::kFloat>(v, fromModel); }
    void StoreDouble(double v, bool fromModel) { Store<PropKind::kDouble>(v, fromModel); }
    void StoreUnistring(const Quarn::unistring& v, bool fromModel) { Store<PropKind::kUnistring>(v, fromModel); }

    /// One selected object's value.
    template <PropKind K> void Merge(const PropValueOf<K>& value) { MergeValue(K, &value); }
    void MergeBool(bool v) { Merge<PropKind::kBool>(v); }
    void MergeShort(int16_t v) { Merge<PropKind::kShort>(v); }
    void MergeInt(int32_t v) { Merge<PropKind::kInt>(v); }
    void MergeUInt(uint32_t v) { Merge<PropKind::kUInt>(v); }
    void MergeFloat(float v) { Merge<PropKind::kFloat>(v); }
    void MergeDouble(double v) { Merge<PropKind::kDouble>(v); }
    void MergeUnistring(const Quarn::unistring& v) { Merge<PropKind::kUnistring>(v); }

protected:
    void ClientStore(PropKind kind, const void* value) override { StoreValue(kind, value, false); }
    virtual const void* PreviousOf(PropKind) const { return nullptr; }
    virtual void StoreValue(PropKind, const void*, bool) {}
    virtual void MergeValue(PropKind, const void*) {}
    const void* ValueOf(PropKind) const override { return nullptr; }

    /// The flag halves of the algorithms, for the typed classes.
    bool FlagsChanged() const {
        return mChanged || mMixed != mPreviousMixed || mEnabled != mPreviousEnabled;
    }
    void NoteStored(bool fromModel) {
        mPreviousMixed = mMixed;
        mFromModel = fromModel;
        mMixed = false;
    }
    /// Called by a merge: true when the value was the first one.
    bool NoteFirstMerge() {
        if (!mEmpty) return false;
        mMixed = false;
        mEmpty = false;
        mEnabled = true;
        return true;
    }
    bool RawMixed() const { return mMixed; }
    void MarkMixed() { mMixed = true; }

private:
    PropFormatter* mFormatter;
    double mMin;
    double mMax;
    bool mChanged{false};
    bool mMixed{false};
    bool mEmpty{true};
    bool mEnabled{false};
    bool mPreviousMixed{false};
    bool mPreviousEnabled{false};
    bool mFromModel{true};
    bool mUpdating{false};
    bool mNeverMixed{false};
    int32_t mDefaultValue{0};
    Quarn::unistring mKey;
};

/// A prop of one kind with its value and previous value.
template <PropKind K, int32_t Code> class PropOf : public Prop {
public:
    using Value = PropValueOf<K>;
    PropOf(Quarn::unistring key, PropFormatter* formatter, double min = 0, double max = 0, Value value = Value{})
        : Prop(std::move(key), formatter, min, max), mValue(value), mPrevious(value) {}

    int32_t GetType() const override { return Code; }
    const Value& GetValue() const { return mValue; }

    void BeginUpdate() override {
        mPrevious = mValue;
        mValue = ResetValue();
        Prop::BeginUpdate();
    }
    bool HasChanged() const override { return FlagsChanged() || !(mValue == mPrevious); }
    bool DiffersFrom(const Prop& other) const override;

protected:
    const void* ValueOf(PropKind kind) const override { return kind == K ? &mValue : nullptr; }
    const void* PreviousOf(PropKind kind) const override { return kind == K ? &mPrevious : nullptr; }
    void StoreValue(PropKind kind, const void* raw, bool fromModel) override {
        if (kind != K) return;
        const Value value = *static_cast<const Value*>(raw);
        if (value == mValue && !IsMixed()) return;
        mPrevious = mValue;
        NoteStored(fromModel);
        mValue = value;
        Notify(kPropChangedMessage);
    }
    void MergeValue(PropKind kind, const void* raw) override {
        if (kind != K) return;
        const Value& value = *static_cast<const Value*>(raw);
        BeforeMerge(value);
        if (NoteFirstMerge()) {
            mValue = value;
        } else if (!RawMixed() && !(value == mValue)) {
            MarkMixed();
            OnBecameMixed(value);
        }
    }
    /// The value BeginUpdate restores.
    virtual Value ResetValue() const;
    virtual void BeforeMerge(const Value&) {}
    virtual void OnBecameMixed(const Value&) {}

    Value mValue;
    Value mPrevious;
};

using PropBool = PropOf<PropKind::kBool, 1>;
using PropChar = PropOf<PropKind::kChar, 3>;
using PropUChar = PropOf<PropKind::kUChar, 4>;
using PropShort = PropOf<PropKind::kShort, 5>;
using PropUShort = PropOf<PropKind::kUShort, 6>;
using PropUnichar = PropOf<PropKind::kUShort, 25>;
using PropInt = PropOf<PropKind::kInt, 7>;
using PropUInt = PropOf<PropKind::kUInt, 8>;
using PropOldColor = PropOf<PropKind::kUInt, 18>;
using PropFloat = PropOf<PropKind::kFloat, 9>;
using PropDouble = PropOf<PropKind::kDouble, 10>;
using PropUnistring = PropOf<PropKind::kUnistring, 11>;
using PropUnistringVector = PropOf<PropKind::kUnistringVector, 13>;
using PropUnistringKeyVector = PropOf<PropKind::kUnistringKeyVector, 14>;
using PropFieldSpec = PropOf<PropKind::kFieldSpec, 16>;
using PropValueListKey = PropOf<PropKind::kValueListKey, 17>;
using PropGradient = PropOf<PropKind::kGradient, 21>;
using PropState = PropOf<PropKind::kState, 23>;
using PropBorderImageInfo = PropOf<PropKind::kBorderImageInfo, 24>;
using PropCustomStyleModel = PropOf<PropKind::kCustomStyleModel, 27>;
using PropComponent = PropOf<PropKind::kComponent, 28>;

/// A Boolean that reads true only while the prop is also enabled.
class PropEnablement : public PropBool {
public:
    using PropBool::PropBool;
    int32_t GetType() const override { return 1; }

protected:
    bool GetBoolValue() const override { return mValue && IsEnabled(); }
};

/// The highest repetition the selected fields show. It keeps, besides, the
/// smallest merged value, which caps what the repetition props may ask for.
/// Unlike other props it keeps the largest of all merged values: a smaller
/// first value would let the repetition range run past the fields that have
/// fewer repetitions, or cap it below the ones that have more.
class PropFieldRepetitionsMax : public PropShort {
public:
    static constexpr int16_t kNoSmallest = 32767;
    PropFieldRepetitionsMax(Quarn::unistring key, PropFormatter* formatter, double, double, int16_t value = 0)
        : PropShort(std::move(key), formatter, 0, 0, value) {}

    int16_t GetSmallestValue() const { return mSmallest; }
    void BeginUpdate() override {
        mSmallest = kNoSmallest;
        PropShort::BeginUpdate();
    }

protected:
    void BeforeMerge(const int16_t& value) override {
        if (value < mSmallest) mSmallest = value;
        if (!IsEmpty() && value > mValue) {
            // The largest wins whatever came first; mixed still follows the first difference.
            const int16_t first = mValue;
            mValue = value;
            if (!RawMixed() && first != value) MarkMixed();
        }
    }

private:
    int16_t mSmallest{kNoSmallest};
};

/// A fill image; a mixed image is empty, since no one picture stands for the selection.
class PropImage : public PropOf<PropKind::kImage, 22> {
public:
    using PropOf::PropOf;

protected:
    void OnBecameMixed(const PropImageValue&) override { mValue.image = Quarn::OVStyle::Image(); }
};

class PropColor : public PropOf<PropKind::kColor, 19> {
public:
    PropColor(Quarn::unistring key, PropFormatter* formatter, float red = 0, float green = 0, float blue = 0,
              float alpha = 1)
        : PropOf(std::move(key), formatter, 0, 0, Quarn::OVStyle::Color{red, green, blue, alpha}) {}
};

class PropCoord : public PropOf<PropKind::kCoord, 20> {
public:
    PropCoord(Quarn::unistring key, PropFormatter* formatter, double x = 0, double y = 0)
        : PropOf(std::move(key), formatter, 0, 0,
                 Quarn::OVStyle::Coordinate{{x, Quarn::OVStyle::kUnitPoints, Quarn::OVStyle::kLengthSet},
                                            {y, Quarn::OVStyle::kUnitPoints, Quarn::OVStyle::kLengthSet}}) {}
};

/// Tab stops, kept in the window's ruler units.
class PropTabInfo : public PropOf<PropKind::kTabInfo, 12> {
public:
    PropTabInfo(Quarn::unistring key, PropFormatter* formatter, double min, double max,
                const Quarn::OVWindowModel* window)
        : PropOf(std::move(key), formatter, min, max), mWindow(window) {}

    /// Merges stops given in points.
    void MergeTabInfo(const PropTabList& tabsInPoints);
    PropTabList GetTabInfoInPoints() const;

private:
    const Quarn::OVWindowModel* mWindow;
};

/// A list of catalog members; clients only read it.
class PropCatalogMemberVector : public PropOf<PropKind::kCatalogMemberVector, 15> {
public:
    using PropOf::PropOf;

protected:
    void ClientStore(PropKind, const void*) override {}
};

/// The model a calculation entry validates against. It is no value the
/// selection disagrees on: refreshes leave it alone.
class PropCalcValidatorModel : public PropOf<PropKind::kCalcValidatorModel, 26> {
public:
    PropCalcValidatorModel(Quarn::unistring key, PropFormatter* formatter);
    void SetFileUser(Quarn::OVFileUser* fileUser);
    void BeginUpdate() override { Prop::BeginUpdate(); }
    bool HasChanged() const override { return Prop::HasChanged(); }

protected:
    const void* PreviousOf(PropKind) const override { return nullptr; }
    void ClientStore(PropKind, const void*) override {}
};

void ConvertTabsToPoints(PropTabList& tabs, const Quarn::OVWindowModel* window);
void ConvertTabsToRulerUnits(PropTabList& tabs, const Quarn::OVWindowModel* window);
