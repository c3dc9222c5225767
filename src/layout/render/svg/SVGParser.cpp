/*
 * Turns SVG text into a tree of objects owned by an SVGDocument, driven by SAX callbacks. Parse
 * runs the XML parser with this object as its handler, so the callbacks fire inside that call and
 * share its state. StartElement creates an object and links it to the innermost open group,
 * Attribute fills it in, and EndElement undoes what the start tag pushed. EndDocument then
 * resolves references, and Parse hands over the document or returns null.
 */
#include "layout/render/svg/SVGParser.h"

#include "basekit/unistring.h"

SVGParser::SVGParser(std::string text) : mText(std::move(text)) {}
SVGParser::~SVGParser() = default;

Quarn::OV_XML* GetSVGXMLService() {
    // The static is initialised once, so Startup runs a single time. It keeps ownership, and
    // callers must not delete the returned pointer.
    static const std::unique_ptr<Quarn::OV_XML> service = [] {
        auto made = std::make_unique<Quarn::OV_XML>();
        made->Startup();
        return made;
    }();
    return service.get();
}

// "g", "symbol" and "svg" share one class and differ only in kind, which is what makes the casts
// to SVGShapeGroup in StartElement valid. "defs" is absent because StartElement handles it before
// coming here.
SVGObject* CreateSVGElement(const std::string& name, SVGDocument& document) {
    if (name == "g") return document.Make<SVGShapeGroup>(SVGObject::kGroup);
    if (name == "use") return document.Make<SVGShapeUse>();
    if (name == "symbol") return document.Make<SVGShapeGroup>(SVGObject::kSymbol);
    if (name == "svg") return document.Make<SVGShapeGroup>(SVGObject::kSVG);
    if (name == "line") return document.Make<SVGLine>();
    if (name == "rect") return document.Make<SVGRect>();
    if (name == "ellipse" || name == "circle") return document.Make<SVGEllipse>();
    if (name == "polyline") return document.Make<SVGPath>(SVGObject::kPolyline);
    if (name == "polygon") return document.Make<SVGPath>(SVGObject::kPolygon);
    if (name == "path") return document.Make<SVGPath>(SVGObject::kPath);
    if (name == "stop") return document.Make<SVGGradientStop>();
    if (name == "linearGradient") return document.Make<SVGLinearGradient>();
    if (name == "radialGradient") return document.Make<SVGRadialGradient>();
    return nullptr;
}

std::unique_ptr<SVGDocument> SVGParser::Parse() {
    mDocument = std::make_unique<SVGDocument>();
    mExpectingRoot = true;
    // An empty text is no picture: there is nothing to draw.
    if (mText.empty()) return nullptr;
    Quarn::OV_XML* service = GetSVGXMLService();
    std::unique_ptr<Quarn::OV_XML_Parser> parser = service ? service->GetParser(Quarn::OV_XML::kSAXParser) : nullptr;
    if (!parser) return nullptr;
    for (uint32_t option : {1u, 2u, 4u, 16u}) parser->GetSettings().SetOption(option, true);
    parser->SetHandler(this);
    try {
        if (parser->ParseFirst(mText.data(), mText.size()).IsError()) mStatus = kError;
        else
            while (parser->ParseNext()) {
            }
        if (parser->Failed()) mStatus = kError;
    } catch (...) {
        mStatus = kError;
    }
    SVGShapeGroup* root = mDocument->GetRoot();
    // Path reading merely stops once the document refuses a segment, so this check is what turns
    // an exceeded cap into a failed parse.
    if (mDocument->IsOverSegmentCap()) mStatus = kError;
    // kUnsupported does not fail the parse. A root whose only content is defs has no children, so
    // it also gives null.
    if (mStatus == kError || !root || root->children.empty()) return nullptr;
    return std::move(mDocument);
}

void SVGParser::StartElement(const Quarn::unistring& wideName) {
    const std::string name = wideName.ToUTF8();
    Open open;
    if (name == "svg" && mExpectingRoot) {
        auto* root = static_cast<SVGShapeGroup*>(CreateSVGElement(name, *mDocument));
        mDocument->SetRoot(root);
        mCurrent = root;
        mGroups.push_back(root);
        mExpectingRoot = false;
        open = {root, true};
        mOpen.push_back(open);
        return;
    }
    if (name == "defs") {
        // Nested defs share one group: depth going 0 to 1 pushes it, 1 to 2 pushes nothing, and
        // only the return to 0 files it under the definitions.
        if (mDefsDepth++ == 0) mGroups.push_back(mDocument->Make<SVGShapeGroup>(SVGObject::kGroup));
        // Even a start tag without an object pushes an entry, because EndElement pops one for
        // every end tag.
        mOpen.push_back(open);
        return;
    }
    if (!mSkipped.empty()) {
        mCurrent = nullptr;
        mOpen.push_back(open);
        return;
    }
    SVGObject* object = CreateSVGElement(name, *mDocument);
    mCurrent = object;
    if (!object) {
        // An earlier kError must survive, since it alone makes Parse reject the document.
        mStatus = mStatus == kError ? kError : kUnsupported;
        mSkipped.push_back(name);
        mOpen.push_back(open);
        return;
    }
    open.object = object;
    auto* shape = dynamic_cast<SVGShape*>(object);
    if (name == "linearGradient" || name == "radialGradient") {
        mCurrentGradient = static_cast<SVGGradient*>(object);
    } else if (name == "stop") {
        if (mCurrentGradient) mCurrentGradient->stops.push_back(static_cast<SVGGradientStop*>(object));
    } else if (shape) {
        // A symbol outside defs goes to the definitions instead of its parent's children. Inside
        // defs it joins the defs group like other shapes.
        if (mDefsDepth == 0 && name == "symbol") mDocument->GetDefinitions().push_back(object);
        else if (!mGroups.empty()) mGroups.back()->children.push_back(shape);
    }
    if (name == "svg" || name == "symbol" || name == "g") {
        // Pushed only after the object was linked to its parent; the other order would make the
        // group its own child.
        mGroups.push_back(static_cast<SVGShapeGroup*>(object));
        open.pushedGroup = true;
    }
    mOpen.push_back(open);
}

void SVGParser::Attribute(const Quarn::unistring& wideName, const Quarn::unistring& wideValue) {
    if (!mCurrent) return;
    const std::string name = wideName.ToUTF8();
    if (mCurrent == mDocument->GetRoot() && (name == "x" || name == "y")) return;
    const std::string value = wideValue.ToUTF8();
    if (name == "id") {
        mCurrent->SetId(value);
        // When an id occurs twice, the later element replaces the earlier one in the map.
        if (!value.empty()) mDocument->GetIdMap()[value] = mCurrent;
        return;
    }
    SVGParseContext context{*mDocument, mPending};
    mCurrent->ParseAttribute(name, value, context);
}

void SVGParser::EndElement(const Quarn::unistring& wideName) {
    const std::string name = wideName.ToUTF8();
    Open open;
    if (!mOpen.empty()) {
        open = mOpen.back();
        mOpen.pop_back();
    }
    if (name == "defs") {
        if (mDefsDepth > 0 && --mDefsDepth == 0 && !mGroups.empty()) {
            mDocument->GetDefinitions().push_back(mGroups.back());
            mGroups.pop_back();
        }
    } else if ((name == "linearGradient" || name == "radialGradient") && open.object) {
        if (mCurrentGradient) mDocument->GetDefinitions().push_back(mCurrentGradient);
        mCurrentGradient = nullptr;
    }
    if (open.pushedGroup && !mGroups.empty()) mGroups.pop_back();
    // Inner end tags arrive first, so nested objects are completed before the one that contains
    // them.
    if (open.object) open.object->Complete();
    if (!mSkipped.empty() && mSkipped.back() == name) mSkipped.pop_back();
    // Attributes belong to the start tag just read; none follow an end tag.
    mCurrent = nullptr;
}

void SVGParser::EndDocument() {
    SVGParseContext context{*mDocument, mPending};
    // Waiting until the whole text is read lets a reference name an id that is defined further
    // down. Nothing may be appended to mPending during this loop, as that could invalidate its
    // iterators.
    for (SVGObject* object : mPending) object->ResolveReferences(context);
}

// Only records the failure; Parse looks at mStatus once the parser has stopped.
void SVGParser::Error(const std::string&) {
    mStatus = kError;
}

void SVGParser::FatalError(const std::string&) {
    mStatus = kError;
}

void SVGParser::LimitError(const std::string&) {
    mStatus = kError;
}
