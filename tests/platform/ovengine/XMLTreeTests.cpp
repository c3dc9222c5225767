// The XML service's document tree and writer: what is written reads back
// as the same tree (names, attributes, text with every character that needs
// escaping), and what the service refuses leaves no tree behind.

#include "ovengine/OV_XML.h"
#include "ovengine/OV_XMLTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Quarn::OV_XML;
using Quarn::OV_XML_Node;
using Quarn::OV_XML_Results;
using Quarn::unistring;

/// Parses through a started service; "" when read, else the reason.
std::string ParseInto(OV_XML_Results& tree, const std::string& text, int32_t maxDepth = 256) {
    // The parser is declared after the service and so destroyed before it; the tree is the
    // caller's and outlives both.
    OV_XML service;
    (void)service.Startup();
    std::unique_ptr<Quarn::OV_XML_Parser> parser = service.GetParser(OV_XML::kSAXParser);
    parser->GetSettings().maxDepth = maxDepth;
    return tree.Parse(*parser, text.data(), text.size()).IsError() ? tree.GetParseMessage() : std::string();
}

/// A compact outline of a subtree: name[attr=value,...](children) and 'text'.
std::string Outline(const OV_XML_Node* node) {
    // The quotes mark text off from element names and make white space visible: two spaces read '
    // '.
    if (node->IsText()) return "'" + node->GetText().ToUTF8() + "'";
    std::string out = node->GetName().ToUTF8();
    if (!node->GetAttributes().empty()) {
        out += "[";
        // The binding must be a reference: the comma test compares the address of value with that
        // of the last entry's, so in [a=1,b=1] the comma is still set although the values are
        // equal.
        for (const auto& [name, value] : node->GetAttributes())
            out += name.ToUTF8() + "=" + value.ToUTF8() + (&value == &node->GetAttributes().back().second ? "" : ",");
        out += "]";
    }
    if (node->GetFirstChild()) {
        out += "(";
        for (const OV_XML_Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
            out += Outline(child) + (child->GetNextSibling() ? " " : "");
        out += ")";
    }
    return out;
}

std::string Outline(const OV_XML_Results& tree) {
    std::string out;
    // Passing null asks for the first top-level node; each later call asks for the peer after the
    // one given.
    for (const OV_XML_Node* node = tree.GetNextPeer(nullptr); node; node = tree.GetNextPeer(node))
        out += Outline(node);
    return out;
}

} // namespace

// The tree read back is compared through its outline twice, with the source tree and with a
// literal, since the first check alone would pass if the source tree had been built wrongly to
// begin with.
TEST(XMLTree, WrittenTreesReadBackAsTheyWere) {
    OV_XML_Results tree;
    OV_XML_Node* root = tree.AddElement(nullptr, u"ObjectList");
    root->SetAttribute(u"type", u"themes");
    root->SetAttribute(u"type", u"list"); // replaced in place, not doubled
    OV_XML_Node* theme = tree.AddElement(root, u"Theme");
    // XML parsers turn a literal tab or line break in an attribute into a space, so this value
    // survives only if the writer emits them as character references.
    theme->SetAttribute(u"name", u"Q \"A\" <&> \u00e9\t1\n2\r3");
    // A literal CR LF would be read as a lone LF, so the CR must be written as a reference too.
    tree.AddText(tree.AddElement(theme, u"Css"), u"a < b && c > \"d\"\r\nline\u4e2d");
    tree.AddText(tree.AddElement(theme, u"Space"), u"  ");
    tree.AddElement(theme, u"Empty");
    tree.AddText(root, u"tail");
    EXPECT_EQ(tree.AddText(nullptr, u"top"), nullptr);

    std::string utf8;
    ASSERT_FALSE(Quarn::WriteBuffer(tree, utf8).IsError());
    EXPECT_EQ(utf8.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);

    OV_XML_Results back;
    ASSERT_EQ(ParseInto(back, utf8), "");
    EXPECT_EQ(Outline(back), Outline(tree));
    EXPECT_EQ(Outline(back), "ObjectList[type=list](Theme[name=Q \"A\" <&> é\t1\n2\r3]("
                             "Css('a < b && c > \"d\"\r\nline中') Space('  ') Empty) 'tail')");
    const OV_XML_Node* first = back.GetNextPeer(nullptr);
    EXPECT_EQ(back.GetAttribute(first, u"type"), u"list");
    EXPECT_EQ(back.GetAttribute(first, u"missing"), u"");
    EXPECT_EQ(back.GetFirstChild(first)->FindChild(u"Css")->GetTextContent(), u"a < b && c > \"d\"\r\nline\u4e2d");
    EXPECT_EQ(back.GetNextPeer(first), nullptr);

    // A hand-written document: indentation between elements is not content,
    // the whole white space of an element is.
    OV_XML_Results hand;
    ASSERT_EQ(ParseInto(hand, "<a x='1'>\n  <b> </b>\n  <c>t<d/>u</c>\n</a>"), "");
    EXPECT_EQ(Outline(hand), "a[x=1](b(' ') c('t' d 'u'))");
}

TEST(XMLTree, RefusedDocumentsAndTreesLeaveNothing) {
    struct Case {
        const char* name;
        std::string text;
        int32_t maxDepth;
        const char* reason;
    };
    // The depth counts the root as one: a, b and c make three levels against the limit of 2.
    const Case cases[] = {
        {"document type", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", 256,
         "a document type declaration is not accepted"},
        {"too deep", "<a><b><c/></b></a>", 2, "elements nested too deeply"},
        {"malformed", "<a><b></a>", 256, "mismatched tag"},
        {"empty", "", 256, "no element found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OV_XML_Results tree;
        // With an element already in the tree, an empty result shows that the failed parse cleared
        // it, not merely that it added nothing.
        tree.AddElement(nullptr, u"stale");
        EXPECT_EQ(ParseInto(tree, c.text, c.maxDepth), c.reason);
        EXPECT_TRUE(tree.IsEmpty());
    }

    // What XML cannot carry is refused by the writer, never written broken.
    struct Bad {
        const char* name;
        unistring element, attribute, text;
    };
    // Each entry breaks one rule and keeps the rest valid, so a refusal can come only from that
    // one. U+0001 is not allowed in XML 1.0 even as a character reference.
    const Bad bads[] = {
        {"element name with a space", u"a b", u"x", u""},
        {"attribute name starting with a digit", u"a", u"1x", u""},
        {"control character in text", u"a", u"x", unistring(u"a\u0001b")},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.name);
        OV_XML_Results tree;
        OV_XML_Node* node = tree.AddElement(nullptr, b.element);
        node->SetAttribute(b.attribute, u"v");
        if (!b.text.empty()) tree.AddText(node, b.text);
        // The old content shows that a refused write empties its output instead of leaving it.
        unistring text = u"stale";
        EXPECT_EQ(Quarn::WriteBuffer(tree, text).GetError(), Quarn::DBError::kInvalidRequest);
        EXPECT_TRUE(text.empty());
    }
}
