#pragma once

#include "basekit/Coord.h"
#include "basekit/Coord3x3Matrix.h"
#include "basekit/unistring.h"
#include "viewkit/IGraphics.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SVGDocument;
class SVGGradient;
class SVGLinearGradient;
class SVGObject;
class SVGShape;
class SVGShapeGroup;

using SVGIdMap = std::map<std::string, SVGObject*>;

/// What an attribute may need besides its value: the document that keeps
/// every object made for it, and the list of objects whose references are
/// followed once the whole text has been read.
struct SVGParseContext {
    SVGDocument& document;
    std::vector<SVGObject*>& pending;
};

/// The state that travels down the tree while a document is drawn, copied by
/// value at every element that changes it.
struct SVGPaintState {
    /// What the previous path segment was, for the smooth curves that reflect
    /// its last control point: a cubic one reflects a cubic, a quadratic one a
    /// quadratic.
    enum Curve : uint8_t { kNoCurve, kCubicCurve, kQuadraticCurve };

    int32_t fillKind{0};
    bool strokeOn{false};
    Curve previousCurve{kNoCurve};
    Quarn::CoordPoint lastControl;
    const SVGGradient* fillGradient{nullptr};
    /// The inherited paint: colours without their opacity, which is kept on
    /// its own and applied as the colour is set; a colour may stand for
    /// `currentColor`, the inherited `color`.
    igColor fillColor{igColor::kBlack};
    bool fillIsCurrentColor{false};
    double fillOpacity{1};
    igColor strokeColor{igColor::kBlack};
    bool strokeIsCurrentColor{false};
    double strokeOpacity{1};
    igColor currentColor{igColor::kBlack};
    bool evenOddFill{false};
    Quarn::CoordPoint current;
    /// Where the open subpath began: a close returns there.
    Quarn::CoordPoint subpathStart;
    Quarn::CoordRect bounds;
    bool boundsEmpty{true};
    /// The box percentages and bounding-box units refer to.
    Quarn::CoordRect target;
    bool useCallerColor{false};
    /// Elements still to be drawn in this draw; shared by all copies so that
    /// `use` cannot multiply the work past it.
    int64_t* budget{nullptr};

    void GrowBounds(Quarn::CoordRect box);
};

/// The caller's paint for elements marked "ov_fill": a colour (kind 2) or a
/// linear gradient (kind 3).
struct SVGFillPaint {
    int32_t kind{2};
    igColor color{igColor::kBlack};
    const SVGLinearGradient* gradient{nullptr};
};

/// One element of a document, or one of its style and transform records.
class SVGObject {
public:
    enum Kind : int32_t {
        kStop = 0,
        kLinearGradient = 2,
        kRadialGradient = 3,
        kLine = 4,
        kRect = 5,
        kEllipse = 6,
        kPath = 7,
        kPolyline = 8,
        kPolygon = 9,
        kUse = 12,
        kGroup = 13,
        kSymbol = 14,
        kSVG = 15,
    };

    explicit SVGObject(int32_t kind) : mKind(kind) {}
    virtual ~SVGObject() = default;
    SVGObject(const SVGObject&) = delete;
    SVGObject& operator=(const SVGObject&) = delete;

    /// Runs when the element's end tag has been read.
    virtual bool Complete() { return true; }
    /// Runs once at the end of the text for the objects that asked for it.
    virtual void ResolveReferences(SVGParseContext& /*context*/) {}
    /// True when the attribute was taken.
    virtual bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context);

    int32_t GetKind() const { return mKind; }
    std::string GetId() const { return mId; }
    void SetId(const std::string& id) { mId = id; }
    bool UsesCallerColor() const { return mUseCallerColor; }
    void SetUsesCallerColor(bool on) { mUseCallerColor = on; }

private:
    int32_t mKind;
    std::string mId;
    bool mUseCallerColor{false};
};

/// The presentation attributes of one shape.
class SVGStyle : public SVGObject {
public:
    enum FillKind : int32_t { kUnset = 0, kNone = 1, kColor = 2, kGradient = 3 };
    static constexpr int kMaxDashes = 11;

    enum FillRule : int32_t { kRuleUnset = 0, kNonZero = 1, kEvenOdd = 2 };

    SVGStyle() : SVGObject(kStop) {}
    void ResolveReferences(SVGParseContext& context) override;

    int32_t fillKind{kUnset};
    /// Opaque unless the colour's own text says otherwise; "fill-opacity" is
    /// kept apart, so the order of the two does not matter.
    igColor fillColor{igColor::kBlack};
    /// The fill is `currentColor`: the `color` in force where it is drawn.
    bool fillIsCurrentColor{false};
    const SVGGradient* fillGradient{nullptr};
    std::string fillGradientId;
    bool fillOpacityGiven{false};
    float fillOpacity{1.0f};
    int32_t fillRule{kRuleUnset};
    int32_t strokeKind{kUnset};
    igColor strokeColor{igColor::kBlack};
    bool strokeIsCurrentColor{false};
    bool strokeOpacityGiven{false};
    float strokeOpacity{1.0f};
    /// "color", which `currentColor` names.
    bool colorGiven{false};
    igColor color{igColor::kBlack};
    /// "opacity": the element and its content composed as one picture at it.
    bool opacityGiven{false};
    float opacity{1.0f};
    bool strokeWidthGiven{false};
    float strokeWidth{1.0f};
    bool dashValid{false};
    float dashes[kMaxDashes]{};
    int32_t dashCount{0};
};

class SVGTransform : public SVGObject {
public:
    SVGTransform() : SVGObject(kStop) {}
    Quarn::Coord3x3Matrix matrix;
};

/// Everything that is drawn.
class SVGShape : public SVGObject {
public:
    using SVGObject::SVGObject;
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;

    /// Draws the shape and, for groups, its subtree. Nothing without graphics.
    void Draw(IGraphics* graphics, SVGPaintState& state, const SVGFillPaint* caller) const;
    /// The shape's own geometry, with the paint state already applied.
    virtual void DrawShape(IGraphics& /*graphics*/, SVGPaintState& /*state*/,
                           const SVGFillPaint* /*caller*/) const {}

    /// The style, made on the first presentation attribute.
    SVGStyle& StyleForUpdate(SVGParseContext& context);

    SVGStyle* style{nullptr};
    SVGTransform* transform{nullptr};
};

/// `svg`, `symbol`, `g` and the proxy a `use` makes. The children belong to
/// the document; a group only lists them.
class SVGShapeGroup : public SVGShape {
public:
    using SVGShape::SVGShape;
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    /// An `svg` with a view box and only one of width and height gets the
    /// other from the view box's proportions.
    bool Complete() override;
    void DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint* caller) const override;

    /// True for a root that gives a view box and neither width nor height: it
    /// has no size of its own and is fitted into the box it is drawn in.
    bool FillsTarget() const;

    /// Draws a document's root scaled into the target rectangle; the caller's
    /// paint may be null.
    void DrawInRect(IGraphics* graphics, const Quarn::CoordRect& target, const SVGFillPaint* caller) const;

    Quarn::CoordRect Geometry() const { return {x, y, width, height}; }
    bool HasEmptyViewBox() const { return hasViewBox && (viewBox.width == 0 || viewBox.height == 0); }

    std::vector<SVGShape*> children;
    double x{0}, y{0}, width{0}, height{0};
    bool percentSize{false};
    bool hasGeometry{false};
    bool widthGiven{false}, heightGiven{false};
    Quarn::CoordRect viewBox;
    bool hasViewBox{false};
};

class SVGShapeUse : public SVGShapeGroup {
public:
    SVGShapeUse() : SVGShapeGroup(kUse) {}
    void ResolveReferences(SVGParseContext& context) override;
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    void DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint* caller) const override;

    std::string referencedId;

private:
    mutable bool mDrawing{false};
};

class SVGLine : public SVGShape {
public:
    SVGLine() : SVGShape(kLine) {}
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    void DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint* caller) const override;
    double x1{0}, y1{0}, x2{0}, y2{0};
};

class SVGRect : public SVGShape {
public:
    SVGRect() : SVGShape(kRect) {}
    bool Complete() override;
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    void DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint* caller) const override;
    double x{0}, y{0}, width{0}, height{0};
    double rx{0}, ry{0};
    bool rxGiven{false}, ryGiven{false};
};

class SVGEllipse : public SVGShape {
public:
    SVGEllipse() : SVGShape(kEllipse) {}
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    void DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint* caller) const override;
    double cx{0}, cy{0}, rx{0}, ry{0};
};

class SVGPathSeg;

/// `path`, `polyline` and `polygon`.
class SVGPath : public SVGShape {
public:
    explicit SVGPath(int32_t kind);
    ~SVGPath() override;
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    void DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint* caller) const override;

    /// Reads polyline data ("points") or path data ("d"), appending segments.
    /// False when the document's cap on segments is reached.
    bool AppendPoints(const std::string& data, SVGDocument& document);
    bool AppendPathData(const std::string& data, SVGDocument& document);
    /// Adds every segment to the graphics' current path.
    void EmitSegments(IGraphics& graphics, SVGPaintState& state) const;
    /// Starts a new path at the origin and emits every segment into it.
    void EmitPath(IGraphics& graphics, SVGPaintState& state) const;

    const std::vector<std::unique_ptr<SVGPathSeg>>& GetSegments() const { return mSegments; }

private:
    bool Append(std::unique_ptr<SVGPathSeg> segment, SVGDocument& document);
    std::vector<std::unique_ptr<SVGPathSeg>> mSegments;
};

class SVGGradientStop : public SVGObject {
public:
    SVGGradientStop() : SVGObject(kStop) {}
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    double offset{0};
    igColor color{igColor::kBlack};
};

class SVGGradient : public SVGObject {
public:
    using SVGObject::SVGObject;
    void ResolveReferences(SVGParseContext& context) override;
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    std::vector<const SVGGradientStop*> GetStops() const { return stops; }
    /// A gradient draws with its first stops only: the drawing library sorts
    /// stops one by one (time growing with their square), and a text of a few
    /// megabytes held ninety thousand of them, seconds on every redraw.
    static constexpr size_t kMaxStops = 256;
    /// The stops as a graphics gradient (the first kMaxStops).
    igGradient MakeGradient() const;

    std::string referencedId;
    std::vector<const SVGGradientStop*> stops;
    bool userSpaceUnits{false};
    /// Stops of a gradient made outside any document (from a style).
    std::vector<std::unique_ptr<SVGGradientStop>> ownStops;
};

class SVGLinearGradient : public SVGGradient {
public:
    SVGLinearGradient() : SVGGradient(kLinearGradient) {}
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    double x1{0}, y1{0}, x2{1.0}, y2{1.0};
};

class SVGRadialGradient : public SVGGradient {
public:
    SVGRadialGradient() : SVGGradient(kRadialGradient) {}
    bool ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) override;
    double cx{0.5}, cy{0.5}, r{0.5};
};

/// The result of reading one SVG text. It owns every object made while the
/// text was read, attached or not, so shared and cross-referenced objects
/// are freed exactly once, with the document.
class SVGDocument {
public:
    /// Caps on what one text may make: path segments over all paths, and the
    /// elements one draw visits (through `use` a small text can ask for many).
    static constexpr int64_t kMaxPathSegments = 50000;
    static constexpr int64_t kDrawBudget = 20000;

    SVGDocument() = default;
    SVGDocument(const SVGDocument&) = delete;
    SVGDocument& operator=(const SVGDocument&) = delete;

    template <typename T, typename... Args> T* Make(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = object.get();
        mObjects.push_back(std::move(object));
        return raw;
    }

    SVGShapeGroup* GetRoot() const { return mRoot; }
    void SetRoot(SVGShapeGroup* root) { mRoot = root; }
    SVGIdMap& GetIdMap() { return mIds; }
    std::vector<SVGObject*>& GetDefinitions() { return mDefinitions; }
    /// Counts segments towards the cap; false once it is passed.
    bool TakeSegment() { return ++mSegments <= kMaxPathSegments; }
    bool IsOverSegmentCap() const { return mSegments > kMaxPathSegments; }

    /// Draws the root into the rectangle (see SVGShapeGroup::DrawInRect).
    void DrawInRect(IGraphics* graphics, const Quarn::CoordRect& target, const SVGFillPaint* caller) const;
    /// The root's absolute size, else its view box's size; empty when neither.
    Quarn::CoordSize GetIntrinsicSize() const;

    Quarn::unistring name;

private:
    std::vector<std::unique_ptr<SVGObject>> mObjects;
    SVGIdMap mIds;
    std::vector<SVGObject*> mDefinitions;
    SVGShapeGroup* mRoot{nullptr};
    int64_t mSegments{0};
};
