#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <set>

namespace Quarn {
class LayoutObject;
class ObjectStyle;
class OVWindowModel;
class TLayoutBaseObjectAttrs;
} // namespace Quarn

class Prop;

/// Writes one prop into layout data: a layout object, an attribute record or
/// a style. Formatters only write; the selection analysis reads. One process-
/// wide instance of each kind; one apply is Reset, then any number of Apply
/// calls for one prop.
class PropFormatter {
public:
    /// What one format operation did: whether it took the prop, and the
    /// engine's error when writing failed. A formatter that fails leaves its
    /// target as it found it.
    struct Result {
        bool wrote{false};
        Quarn::DBError error;
        static Result NotHandled() { return {}; }
        static Result Written() { return {true, {}}; }
        static Result Failed(Quarn::DBError error) { return {false, error}; }
    };

    virtual ~PropFormatter() = default;

    /// True when the object changed. An engine error hands back through
    /// `error`; the object then does not count as changed.
    bool ApplyToObject(const Prop& prop, Quarn::LayoutObject* object, Quarn::OVWindowModel* window,
                       Quarn::DBError* error = nullptr);
    bool ApplyToAttrs(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs, Quarn::OVWindowModel* window,
                      Quarn::DBError* error = nullptr);
    bool ApplyToStyle(const Prop& prop, Quarn::ObjectStyle& style, const Quarn::CoordRect& rect,
                      Quarn::OVWindowModel* window, Quarn::DBError* error = nullptr);

    virtual void Reset();
    bool IsFirstObject() const { return mFirstObject; }
    void SetFirstObject(bool first) { mFirstObject = first; }
    const std::set<Quarn::LayoutObject*>& GetChangedObjects() const { return mChangedObjects; }
    /// Counts an object the formatter wrote besides the one it was given.
    void NoteChangedObject(Quarn::LayoutObject* object) { mChangedObjects.insert(object); }
    void ForgetChangedObject(Quarn::LayoutObject* object) { mChangedObjects.erase(object); }
    bool NeedsViewUpdate() const { return mViewUpdate; }
    void SetNeedsViewUpdate(bool needed) { mViewUpdate = needed; }

protected:
    virtual bool AcceptsStyle(const Prop&, const Quarn::ObjectStyle&, const Quarn::CoordRect&) { return true; }
    virtual bool AcceptsAttrs(const Prop&, const Quarn::TLayoutBaseObjectAttrs&) { return true; }
    virtual bool AcceptsObject(const Prop& prop, const Quarn::LayoutObject& object, Quarn::OVWindowModel* window);
    virtual Result FormatAttrsWithWindow(const Prop&, Quarn::TLayoutBaseObjectAttrs&, Quarn::OVWindowModel*) {
        return Result::NotHandled();
    }
    virtual Result FormatObjectWithWindow(const Prop&, Quarn::LayoutObject&, Quarn::OVWindowModel*) {
        return Result::NotHandled();
    }
    virtual Result FormatAttrs(const Prop&, Quarn::TLayoutBaseObjectAttrs&) { return Result::NotHandled(); }
    virtual Result FormatObject(const Prop&, Quarn::LayoutObject&) { return Result::NotHandled(); }
    virtual Result FormatStyle(const Prop&, Quarn::LayoutObject*, Quarn::ObjectStyle&, const Quarn::CoordRect&,
                               Quarn::OVWindowModel*) {
        return Result::NotHandled();
    }

private:
    bool mFirstObject{true};
    std::set<Quarn::LayoutObject*> mChangedObjects;
    bool mViewUpdate{false};
};

/// Anchoring and sliding apply to no segment of a button bar: the bar places them.
/// A tab or slide panel follows the window's edges as its control does: the
/// control and all of its panels take the anchors together.
class PropAnchorFormatter : public PropFormatter {
protected:
    bool AcceptsObject(const Prop& prop, const Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
    Result FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
};
/// Sliding and printing belong to a panel's control, never to the panel.
class PropSlidingFormatter : public PropFormatter {
protected:
    bool AcceptsObject(const Prop& prop, const Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
    Result FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
};
class PropQuickFindFormatter : public PropFormatter {
protected:
    Result FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
};
/// Number, Boolean and currency display: "#" stands for the file's currency symbol.
class PropNumberFormatter : public PropFormatter {
protected:
    Result FormatAttrsWithWindow(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs,
                                 Quarn::OVWindowModel* window) override;
    Result FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
};
class PropDateFormatter : public PropFormatter {
protected:
    Result FormatAttrsWithWindow(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs,
                                 Quarn::OVWindowModel* window) override;
    Result FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
};
class PropTimeFormatter : public PropFormatter {
protected:
    Result FormatAttrs(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs) override;
    Result FormatObject(const Prop& prop, Quarn::LayoutObject& object) override;
};
class PropGraphicFormatter : public PropFormatter {
protected:
    Result FormatAttrs(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs) override;
    Result FormatObject(const Prop& prop, Quarn::LayoutObject& object) override;
};
/// A field's control style, repetitions, entry options and value list.
/// Turning auto-complete on makes the field indexed: the user is asked once
/// per apply.
class PropFieldFormatter : public PropFormatter {
public:
    void Reset() override {
        PropFormatter::Reset();
        mIndexingAnswer = false;
    }

protected:
    Result FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
    Result FormatObject(const Prop& prop, Quarn::LayoutObject& object) override;
    /// The window's attributes for new objects: their default field object.
    Result FormatAttrsWithWindow(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs,
                                 Quarn::OVWindowModel* window) override;
    Result FormatAttrs(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs) override;

private:
    bool AllowsIndexing(Quarn::LayoutObject& object, Quarn::OVWindowModel* window);
    bool mIndexingAnswer{false};
};
/// Where a text's lines sit in its box: the horizontal alignment and the
/// vertical one.
class PropParagraphFormatter : public PropFormatter {
protected:
    Result FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                  Quarn::OVWindowModel* window) override;
};
class PropTextFormatter : public PropFormatter {
protected:
    Result FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
    Result FormatStyle(const Prop& prop, Quarn::LayoutObject* object, Quarn::ObjectStyle& style,
                       const Quarn::CoordRect& rect, Quarn::OVWindowModel* window) override;
};
class PropObjectFormatter : public PropFormatter {
public:
    void Reset() override;

protected:
    bool AcceptsObject(const Prop& prop, const Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
    Result FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object, Quarn::OVWindowModel* window) override;
    /// The appearance keys, written into the object's own style.
    Result FormatAppearance(const Prop& prop, Quarn::LayoutObject& object, Quarn::OVWindowModel* window);
    Result FormatStyle(const Prop& prop, Quarn::LayoutObject* object, Quarn::ObjectStyle& style,
                       const Quarn::CoordRect& rect, Quarn::OVWindowModel* window) override;

private:
    /// A faulty hide condition or tooltip formula is shown to the user once
    /// an apply and written to no object.
    bool RefusesCalculation(const Quarn::unistring& formula, Quarn::OVWindowModel* window);
    /// The part and state of the object a sub-type of the Inspector's list stands for.
    void ChooseSubType(const Prop& prop, const Quarn::LayoutObject& object, Quarn::OVWindowModel* window);
    bool mCalcChecked{false};
    bool mCalcRefused{false};
};

PropFormatter* GetPropAnchorFormatter();
PropFormatter* GetPropDateFormatter();
PropFormatter* GetPropFieldFormatter();
PropFormatter* GetPropGraphicFormatter();
PropFormatter* GetPropNumberFormatter();
PropFormatter* GetPropObjectFormatter();
PropFormatter* GetPropParagraphFormatter();
PropFormatter* GetPropQuickFindFormatter();
PropFormatter* GetPropSlidingFormatter();
PropFormatter* GetPropTextFormatter();
PropFormatter* GetPropTimeFormatter();

/// Resets the eleven formatters before an apply.
void ResetAllPropFormatters();
/// The text cut to at most `units` code units, never inside a surrogate pair.
Quarn::unistring CutToCodePoints(const Quarn::unistring& text, size_t units);
/// A button that lies in a button bar of the window's layout.
bool IsButtonBarSegment(const Quarn::LayoutObject& object, const Quarn::OVWindowModel* window);
