#pragma once

#include "basekit/UniversalPath.h"
#include "layout/render/svg/SVGDocument.h"
#include "ovengine/OV_XML.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Quarn {
class OV_XML;
}

/// Reads one SVG text into an SVGDocument as the XML service reports its
/// elements, and follows the references between objects at the end.
class SVGParser : public Quarn::OV_XML_SAX_Handler {
public:
    enum Status : int32_t { kFine = 0, kError = 1, kUnsupported = 2 };

    explicit SVGParser(std::string text);
    ~SVGParser() override;

    /// The document, or null when the text is not a usable picture. The
    /// caller owns it.
    std::unique_ptr<SVGDocument> Parse();
    Status GetStatus() const { return mStatus; }

    void EndDocument() override;
    void EndElement(const Quarn::unistring& name) override;
    void Error(const std::string& message) override;
    void FatalError(const std::string& message) override;
    void LimitError(const std::string& message) override;
    void StartElement(const Quarn::unistring& name) override;
    void Attribute(const Quarn::unistring& name, const Quarn::unistring& value) override;

private:
    struct Open {
        SVGObject* object{nullptr};
        bool pushedGroup{false};
    };

    std::string mText;
    int32_t mDefsDepth{0};
    SVGObject* mCurrent{nullptr};
    SVGGradient* mCurrentGradient{nullptr};
    std::deque<SVGShapeGroup*> mGroups;
    std::unique_ptr<SVGDocument> mDocument;
    bool mExpectingRoot{true};
    std::vector<SVGObject*> mPending;
    Status mStatus{kFine};
    std::deque<Open> mOpen;
    std::deque<std::string> mSkipped;
};

/// The element factory: a new object of the document for the element name,
/// or null for an element the reader does not know.
SVGObject* CreateSVGElement(const std::string& name, SVGDocument& document);

/// The reader's XML service, made and started on first use.
Quarn::OV_XML* GetSVGXMLService();
