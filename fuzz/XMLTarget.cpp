// The XML service: every XML document the program reads (theme and schema
// documents from the clipboard, XML imports, SVG) goes through its parser,
// which refuses entities and caps size, depth and element count.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "ovengine/OV_XML.h"

#include <memory>

using namespace Quarn;

namespace {

/// Keeps the depth the events describe, so that an unbalanced report shows.
class Handler : public OV_XML_SAX_Handler {
public:
    explicit Handler(const OV_XML_Settings& settings) : mSettings(settings) {}
    void StartElement(const unistring&) override {
        if (mEnded) Fuzz::Fail("an element after the end of the document");
        if (++mDepth > mSettings.maxDepth) Fuzz::Fail("an element deeper than the cap");
        if (++mElements > mSettings.maxElements) Fuzz::Fail("more elements than the cap");
    }
    void EndElement(const unistring&) override {
        if (--mDepth < 0) Fuzz::Fail("an element ended that never started");
    }
    void EndDocument() override { mEnded = true; }

private:
    const OV_XML_Settings& mSettings;
    int32_t mDepth{0};
    int64_t mElements{0};
    bool mEnded{false};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OV_XML service;
    (void)service.Startup();
    std::unique_ptr<OV_XML_Parser> parser = service.GetParser(OV_XML::kSAXParser);
    if (!parser) Fuzz::Fail("a parser of the started service");
    Handler handler(parser->GetSettings());
    parser->SetHandler(&handler);
    if (parser->ParseFirst(reinterpret_cast<const char*>(data), size).IsError()) return 0;
    while (parser->ParseNext()) {
    }
    return 0;
}
