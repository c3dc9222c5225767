#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class StyleImagedBox;
struct BoxLayoutViewInfo;
namespace Quarn {
class LayoutObject;
class OVLayout;
class OVWindowModel;
class ThemeDef;
} // namespace Quarn

/// The built style boxes of one window's layout objects, by object and then by
/// (component, state). Building a box is costly and the same box is drawn on
/// every repaint and every record row, so boxes are kept and handed out as
/// shared references: a view keeps drawing with its box even after the cache
/// let it go.
class BoxRendererCache {
public:
    using Component = Quarn::OVStyle::Component;
    using State = Quarn::OVStyle::State;
    using BoxRef = std::shared_ptr<StyleImagedBox>;

    /// What a box is built with besides its style, component and state.
    struct BoxOptions {
        /// None: the box is built as if for no layout view.
        const BoxLayoutViewInfo* layoutView{nullptr};
        bool ignoreBlankForm{false};
    };

    BoxRendererCache();
    ~BoxRendererCache();
    BoxRendererCache(const BoxRendererCache&) = delete;
    BoxRendererCache& operator=(const BoxRendererCache&) = delete;

    /// The box of the object's component in the state. Without a rectangle the
    /// kept box, if any, is answered as it stands. With one, a kept box that
    /// does not depend on its rectangle (or whose size is unchanged) is moved
    /// to it; a box that does and changed size, or that was built without a
    /// layout view when one is now given, is built anew and `changed` is set.
    BoxRef GetForObject(const Quarn::LayoutObject& object, const Quarn::IStyle* style, Component component,
                        State state, const Quarn::CoordRect* rect, Quarn::OVWindowModel* window,
                        const BoxOptions& options, bool* changed = nullptr);

    /// The box of a layout part's component: parts of one kind share their
    /// boxes, the alternate rows of a list apart from the others. Kept and
    /// rebuilt as an object's box is.
    /// A part with a style of its own (its index given, from 0) has boxes of
    /// its own, built anew when its own style changes.
    BoxRef GetForPart(const Quarn::IStyle* style, int16_t partKind, bool alternate, Component component,
                      State state, const Quarn::CoordRect* rect, Quarn::OVWindowModel* window,
                      const BoxOptions& options, int16_t partIndex = -1);

    /// Every box of the object; with the unknown key, every object's boxes
    /// (the parts keep theirs).
    void RemoveObject(const Quarn::KTAbstractKey& objectKey);
    /// Every part's boxes.
    void ClearParts();
    void Clear();
    /// Every box and the styles read from the theme: the next box reads the
    /// layout's theme again. Only while no view holds a style of the cache
    /// (the views are being rebuilt), since the styles go with it.
    void ForgetTheme();
    /// Moves on whenever a box is made, let go or cleared: an answer worked out
    /// from this cache's boxes holds while it stands still.
    uint64_t GetGeneration() const { return mGeneration; }

    /// The rectangle record kept with the object's box, when its size is `size`.
    std::optional<std::pair<Quarn::CoordRect, Quarn::CoordSize>>
    GetCachedBoxRect(const Quarn::KTAbstractKey& objectKey, Component component, State state,
                     Quarn::CoordSize size) const;
    /// False when the object has no box for the component and state yet.
    bool SetCachedBoxRect(const Quarn::KTAbstractKey& objectKey, const Quarn::CoordRect& rect,
                          Component component, State state, Quarn::CoordSize size);

    /// The style of the object in the layout: the layout's theme style for the
    /// object's kind. The theme is read once per layout; none when the layout
    /// has no theme for the kind or the theme cannot be read.
    const Quarn::IStyle* GetObjectStyle(const Quarn::OVLayout& layout, const Quarn::LayoutObject& object);
    /// The style of a part of the layout: the theme's style for the part's
    /// type; for the alternate rows of a body, the theme's alternate body
    /// style when it has one.
    const Quarn::IStyle* GetPartStyle(const Quarn::OVLayout& layout, int32_t partType, bool alternate);
    /// The style of the layout's part at the index: its own values (or its
    /// alternate rows' own values) over its theme's style. `own` is set when
    /// the part has values of its own, whose boxes are then the part's alone.
    const Quarn::IStyle* GetPartStyleAt(const Quarn::OVLayout& layout, int32_t partIndex, bool alternate,
                                        bool* own = nullptr);
    /// What the layout's theme gives a kind (OVStyle::ObjectType) itself, the
    /// layout background's, say; none when it says nothing of the kind. It
    /// stands until the theme is forgotten: a holder that outlives a rebuild
    /// keeps a copy.
    /// The layout's named style of the kind; none for an empty or unknown name.
    const Quarn::OVStyle* GetNamedStyle(const Quarn::OVLayout& layout, int32_t kind, const Quarn::unistring& name);
    const Quarn::OVStyle* GetThemeStyle(const Quarn::OVLayout& layout, int32_t kind);

private:
    struct SlotKey {
        int32_t component{0};
        int32_t state{0};
        bool operator==(const SlotKey&) const = default;
    };
    struct SlotHash {
        size_t operator()(const SlotKey& key) const;
    };
    struct ObjectHash {
        size_t operator()(uint64_t key) const;
    };
    using BoxMap = std::unordered_map<SlotKey, BoxRef, SlotHash>;

    struct PartKey {
        int16_t kind{0};
        uint8_t alternate{0};
        /// -1 for the boxes every part of the kind shares.
        int16_t index{-1};
        bool operator==(const PartKey&) const = default;
    };
    struct PartHash {
        size_t operator()(const PartKey& key) const;
    };
    BoxRef& GetOrMakeBox(BoxRef& slot, int32_t shape, const Quarn::IStyle* style, Component component,
                         State state, const Quarn::CoordRect* rect, Quarn::OVWindowModel* window,
                         const BoxOptions& options, bool* changed, const Quarn::LayoutObject* object);
    /// Reads the layout's theme when it is not the one read last.
    void UseThemeOf(const Quarn::OVLayout& layout);
    const Quarn::IStyle* StyleOfKind(int32_t kind);
    /// The theme's style of the kind; a drop-down field's kind lies over the
    /// edit boxes' style. Null when the theme says nothing of either.
    const Quarn::OVStyle* ThemeStyleOf(int32_t kind);
    /// The values of the theme's named style the object uses; none when it
    /// uses none or the theme has no style of that name.
    const Quarn::OVStyle* NamedStyleOf(const Quarn::LayoutObject& object);

    const BoxRef* FindSlot(const Quarn::KTAbstractKey& objectKey, Component component, State state) const;

    std::unordered_map<uint64_t, BoxMap, ObjectHash> mObjects;
    std::unordered_map<PartKey, BoxMap, PartHash> mParts;
    uint64_t mGeneration{0};
    /// The theme of the last layout asked about, with one style per kind.
    std::optional<Quarn::KTSerialKey<9>> mThemeLayout;
    std::unique_ptr<Quarn::ThemeDef> mTheme;
    std::map<int32_t, std::unique_ptr<Quarn::ObjectStyle>> mStyles;
    /// Kinds whose theme style lies over another's, merged once per theme.
    std::map<int32_t, Quarn::OVStyle> mLayeredStyles;
    /// The styles of objects with values of their own, by object serial.
    std::map<uint64_t, std::unique_ptr<Quarn::ObjectStyle>> mOwnStyles;
    /// The styles of parts with values of their own, by part index and alternate rows.
    std::map<std::pair<int32_t, bool>, std::unique_ptr<Quarn::ObjectStyle>> mPartOwnStyles;
};
