#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarn {

class OV_XML_Parser;

/// One node of a document tree: an element (a name, attributes in document
/// order, children) or a run of text. Nodes are owned by their parent and
/// live as long as the tree.
class OV_XML_Node {
public:
    using Attributes = std::vector<std::pair<unistring, unistring>>;

    bool IsText() const { return mText; }
    /// The element's name; empty for a text node.
    const unistring& GetName() const { return mName; }
    /// The text of a text node; empty for an element.
    const unistring& GetText() const { return mValue; }
    /// The texts of the element's direct text children, joined.
    unistring GetTextContent() const;

    bool HasAttribute(const unistring& name) const;
    /// The attribute's value; empty when the element has none of that name.
    unistring GetAttribute(const unistring& name) const;
    const Attributes& GetAttributes() const { return mAttributes; }
    /// Sets the value, replacing one of the same name in place.
    void SetAttribute(const unistring& name, const unistring& value);

    OV_XML_Node* GetParent() const { return mParent; }
    OV_XML_Node* GetFirstChild() const { return mChildren.empty() ? nullptr : mChildren.front().get(); }
    /// The node after this one under the same parent; none for the last.
    OV_XML_Node* GetNextSibling() const;
    /// The first child element of the name, passing over text.
    OV_XML_Node* FindChild(const unistring& name) const;
    size_t GetChildCount() const { return mChildren.size(); }

private:
    friend class OV_XML_Results;

    bool mText{false};
    unistring mName;
    unistring mValue;
    Attributes mAttributes;
    OV_XML_Node* mParent{nullptr};
    size_t mIndex{0};
    std::vector<std::unique_ptr<OV_XML_Node>> mChildren;
};

/// A document held as a tree: what a parse gives and what the writer
/// serializes. Callers share one tree through a `std::shared_ptr`.
class OV_XML_Results {
public:
    OV_XML_Results();
    ~OV_XML_Results();
    OV_XML_Results(const OV_XML_Results&) = delete;
    OV_XML_Results& operator=(const OV_XML_Results&) = delete;

    bool IsEmpty() const { return mDocument.mChildren.empty(); }
    void Clear();

    /// From none: the first top-level element. From a node: the next node
    /// under the same parent, or none.
    OV_XML_Node* GetNextPeer(const OV_XML_Node* node) const;
    /// The node's first child; none for none.
    OV_XML_Node* GetFirstChild(const OV_XML_Node* node) const { return node ? node->GetFirstChild() : nullptr; }
    /// The node's attribute; empty for none.
    unistring GetAttribute(const OV_XML_Node* node, const unistring& name) const {
        return node ? node->GetAttribute(name) : unistring();
    }

    /// Appends an element under the parent (none: at the top level; a text
    /// node takes no children and gives none).
    OV_XML_Node* AddElement(OV_XML_Node* parent, const unistring& name);
    /// Appends a run of text under the parent element; none at the top level.
    OV_XML_Node* AddText(OV_XML_Node* parent, const unistring& text);

    /// Parses the whole document into this tree through the parser (made by
    /// the XML service, with the service's refusals). Whitespace that only
    /// indents elements is not kept. A document that does not parse, or is
    /// refused, leaves the tree empty and its reason in GetParseMessage.
    DBError Parse(OV_XML_Parser& parser, const char* bytes, size_t length);
    const std::string& GetParseMessage() const { return mParseMessage; }

private:
    OV_XML_Node mDocument;
    std::string mParseMessage;
};

/// Serializes the tree: an XML declaration naming UTF-8, then the top-level
/// elements. Elements holding only elements are indented one level per depth;
/// an element with text is written on one line so that its text reads back
/// as it was. Names that are not XML names are refused (kInvalidRequest) and
/// the text is left empty.
DBError WriteBuffer(const OV_XML_Results& tree, unistring& text);
/// The same, as the UTF-8 bytes of a file or a clipboard.
DBError WriteBuffer(const OV_XML_Results& tree, std::string& utf8);

} // namespace Quarn
