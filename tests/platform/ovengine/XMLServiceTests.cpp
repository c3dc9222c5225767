// The XML service every outside XML document goes through: documents built to
// blow up (entities that expand without end, nesting without end, endless
// elements, size) are refused with their reason, within bounded memory, and
// documents just inside the caps read whole.

#include "ovengine/OV_XML.h"

#include "main/PeakMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Quarn::OV_XML;
using Quarn::OV_XML_Parser;
using Quarn::unistring;

/// Keeps what a parse told: elements and attributes seen, and how it ended.
class XMLEvents : public Quarn::OV_XML_SAX_Handler {
public:
    void StartElement(const unistring&) override { ++elements; }
    void Attribute(const unistring&, const unistring& value) override {
        ++attributes;
        longestValue = std::max(longestValue, value.size());
    }
    void EndDocument() override { ending = "read"; }
    void Error(const std::string& message) override { ending = "error: " + message; }
    void FatalError(const std::string& message) override { ending = "fatal: " + message; }
    void LimitError(const std::string& message) override { ending = "refused: " + message; }

    size_t elements{0}, attributes{0}, longestValue{0};
    std::string ending{"unended"};
};

/// How the service ends a parse of `text`, with the elements it reported.
std::string Parse(const std::string& text) {
    OV_XML service;
    (void)service.Startup();
    std::unique_ptr<OV_XML_Parser> parser = service.GetParser(OV_XML::kSAXParser);
    if (!parser) return "no parser";
    XMLEvents events;
    parser->SetHandler(&events);
    if (!parser->ParseFirst(text.data(), text.size()).IsError())
        while (parser->ParseNext()) {
        }
    if (events.ending != "read") return events.ending;
    return "read " + std::to_string(events.elements) + " elements, " + std::to_string(events.attributes) +
           " attributes, longest value " + std::to_string(events.longestValue);
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::string Nested(size_t depth) { return Repeat("<g>", depth) + Repeat("</g>", depth); }

/// Entities of `levels` levels, each naming the one below ten times: 10^levels
/// copies of a ten-letter text once expanded.
std::string Laughs(int levels) {
    std::string doctype = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY e0 'haha haha '>";
    for (int level = 1; level <= levels; ++level)
        doctype += "<!ENTITY e" + std::to_string(level) + " '" +
                   Repeat("&e" + std::to_string(level - 1) + ";", 10) + "'>";
    return doctype + "]><svg>&e" + std::to_string(levels) + ";</svg>";
}

} // namespace

TEST(XMLService, HostileDocumentsAreRefusedWithinBoundedMemory) {
    using namespace Testing;
    const Quarn::OV_XML_Settings caps;
    const std::string doctype = "refused: a document type declaration is not accepted";
    struct Case {
        const char* name;
        std::string text;
        std::string ending;
    };
    const Case cases[] = {
        {"entities ten levels deep", Laughs(10), doctype},
        {"one entity named a hundred thousand times",
         "<!DOCTYPE d [<!ENTITY big '" + std::string(60000, 'x') + "'>]><d>" + Repeat("&big;", 100000) + "</d>",
         doctype},
        {"an external entity", "<!DOCTYPE d [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><d>&x;</d>", doctype},
        {"an external document type", "<!DOCTYPE d SYSTEM 'http://example.invalid/d.dtd'><d/>", doctype},
        {"parameter entities", "<!DOCTYPE d [<!ENTITY % p '<!ENTITY q \"x\">'> %p;]><d>&q;</d>", doctype},
        {"an entity never declared", "<d>&x;</d>", "fatal: undefined entity"},
        {"nesting at the cap", Nested(size_t(caps.maxDepth)), "read 256 elements, 0 attributes, longest value 0"},
        {"nesting one over the cap", Nested(size_t(caps.maxDepth) + 1), "refused: elements nested too deeply"},
        {"nesting a million deep", Nested(1000000), "refused: the document is too large"},
        {"nesting half a million deep and never closed", Repeat("<g>", 500000),
         "refused: elements nested too deeply"},
        {"elements at the cap", "<d>" + Repeat("<e/>", size_t(caps.maxElements) - 1) + "</d>",
         "read 100000 elements, 0 attributes, longest value 0"},
        {"elements one over the cap", "<d>" + Repeat("<e/>", size_t(caps.maxElements)) + "</d>",
         "refused: too many elements"},
        {"a byte over the size cap", "<d>" + std::string(caps.maxBytes - 6, ' ') + "</d>",
         "refused: the document is too large"},
        {"a value of nearly the size cap", "<d v='" + std::string(caps.maxBytes - 16, 'v') + "'/>",
         "read 1 elements, 1 attributes, longest value " + std::to_string(caps.maxBytes - 16)},
        {"a hundred thousand attributes", "<d " + [] {
             std::string attributes;
             for (int i = 0; i < 100000; ++i) attributes += "a" + std::to_string(i) + "='' ";
             return attributes;
         }() + "/>", "read 1 elements, 100000 attributes, longest value 0"},
        {"a name of a million letters", "<" + std::string(1000000, 'n') + "/>",
         "read 1 elements, 0 attributes, longest value 0"},
        {"bytes that are no UTF-8", "<d>\xC3\x28\xFF</d>", "fatal: not well-formed (invalid token)"},
        {"a zero byte", std::string("<d>\0</d>", 8), "fatal: not well-formed (invalid token)"},
        {"a document cut short", "<d><e a='1'", "fatal: unclosed token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeasuredRun run = RunMeasured([&c] { return Parse(c.text); });
        ASSERT_TRUE(run.finished) << run.outcome;
        EXPECT_EQ(run.outcome, c.ending);
        // The events carry UTF-16 copies of names and values, and the parser
        // its own of the piece it is on; nothing grows with expansion.
        EXPECT_LE(run.peakGrowth, AllowedPeak(24_MB + 8 * c.text.size())) << "bytes " << c.text.size();
    }
}
