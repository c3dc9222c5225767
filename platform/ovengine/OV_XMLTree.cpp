/*
 * Builds a tree of elements and texts from the XML parser's events, and writes such a tree back
 * out as XML text. Parse attaches a builder to the parser as its handler, and the builder adds
 * nodes through AddElement and AddText as tags open and close. All top-level elements hang under a
 * hidden document node, which GetNextPeer walks for WriteBuffer. Both directions are all or
 * nothing: a failed parse leaves an empty tree with a message, a failed write an empty text.
 */
#include "ovengine/OV_XMLTree.h"

#include "ovengine/OV_XML.h"

#include <algorithm>

namespace Quarn {

namespace {

bool IsXMLWhitespace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool IsAllWhitespace(const unistring& text) { return std::all_of(text.begin(), text.end(), IsXMLWhitespace); }

/// Characters XML 1.0 cannot carry at all, escaped or not.
bool IsForbiddenCharacter(char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// Deliberately coarse above ASCII: it takes every unit from 0xC0 up, so both halves of a surrogate
// pair pass. The few exceptions in that range are left to IsXMLName.
bool IsNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0xC0;
}

bool IsNameCharacter(char16_t c) {
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
}

bool IsXMLName(const unistring& name) {
    if (name.empty() || !IsNameStart(name.front())) return false;
    // The first character is tested again here, since IsNameStart lets 0xD7 and 0xF7 through.
    return std::all_of(name.begin(), name.end(), [](char16_t c) {
        return IsNameCharacter(c) && c != 0xD7 && c != 0xF7 && c != 0xFFFE && c != 0xFFFF;
    });
}

/// Appends the text escaped; false when it holds a character XML cannot carry.
/// In attribute values the white space a reader would normalize is written
/// as character references, and so is a carriage return anywhere, so that
/// every value reads back as it was written.
bool AppendEscaped(unistring& out, const unistring& text, bool attribute) {
    for (char16_t c : text) {
        // Returning here leaves the part already escaped in `out`; WriteBuffer discards the whole
        // text on failure.
        if (IsForbiddenCharacter(c)) return false;
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        // Escaped in text as well, because XML does not allow the sequence ]]> to appear literally
        // in content.
        case u'>': out += u"&gt;"; break;
        case u'"':
            if (attribute) out += u"&quot;";
            else out += c;
            break;
        case u'\r': out += u"&#13;"; break;
        case u'\t':
            if (attribute) out += u"&#9;";
            else out += c;
            break;
        case u'\n':
            if (attribute) out += u"&#10;";
            else out += c;
            break;
        default: out += c;
        }
    }
    return true;
}

// Looks at direct children only; text deeper down does not stop this element's own children from
// being indented.
bool HasTextChild(const OV_XML_Node& node) {
    for (OV_XML_Node* child = node.GetFirstChild(); child; child = child->GetNextSibling())
        if (child->IsText()) return true;
    return false;
}

/// Writes the element; `indent` is the depth to indent at, or -1 inside an
/// element with text (where added white space would change the text).
bool WriteElement(unistring& out, const OV_XML_Node& node, int indent) {
    // Names cannot be escaped, so one that is not valid XML fails the whole write.
    if (!IsXMLName(node.GetName())) return false;
    if (indent >= 0) out.append(size_t(indent) * 2, u' ');
    out += u'<';
    out += node.GetName();
    for (const auto& [name, value] : node.GetAttributes()) {
        if (!IsXMLName(name)) return false;
        out += u' ';
        out += name;
        out += u"=\"";
        if (!AppendEscaped(out, value, true)) return false;
        out += u'"';
    }
    if (!node.GetFirstChild()) {
        out += u"/>";
        if (indent >= 0) out += u'\n';
        return true;
    }
    out += u'>';
    // For an element a holding b with the text t, a has no text child, so b goes on its own line
    // indented by two spaces; b has one, so t and its end tag follow directly. Everything below an
    // element with text gets -1 and stays on one line.
    const bool inline_ = indent < 0 || HasTextChild(node);
    if (!inline_) out += u'\n';
    for (OV_XML_Node* child = node.GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->IsText()) {
            if (!AppendEscaped(out, child->GetText(), false)) return false;
        } else if (!WriteElement(out, *child, inline_ ? -1 : indent + 1)) {
            return false;
        }
    }
    // Not being inline implies that indent is at least 0, so the cast cannot wrap.
    if (!inline_) out.append(size_t(indent) * 2, u' ');
    out += u"</";
    out += node.GetName();
    out += u'>';
    if (indent >= 0) out += u'\n';
    return true;
}

/// Builds the tree from the parser's events. Text is gathered until the next
/// tag; a run of white space only between elements is indentation and is
/// dropped, while white space that is an element's whole content is kept.
class OVXMLTreeBuilder : public OV_XML_SAX_Handler {
public:
    OVXMLTreeBuilder(OV_XML_Results& tree, std::string& message) : mTree(tree), mMessage(message) {}

    void StartElement(const unistring& name) override {
        // Must run before mCurrent moves, so that text ahead of this tag goes to the parent. White
        // space alone before a start tag is always dropped.
        FlushText(true);
        mCurrent = mTree.AddElement(mCurrent, name);
        mHadElementChild.push_back(false);
        // One entry per open element. When b opens inside a, the list goes from [false] to [false,
        // false], then to [true, false]: a now has an element child.
        if (mHadElementChild.size() > 1) mHadElementChild[mHadElementChild.size() - 2] = true;
    }
    void Attribute(const unistring& name, const unistring& value) override {
        if (mCurrent) mCurrent->SetAttribute(name, value);
    }
    void Characters(const unistring& text) override {
        // Only gathered here, since one run of text can arrive in several calls and should become
        // a single node.
        if (mCurrent) mPending += text;
    }
    void EndElement(const unistring&) override {
        // With an element child, white space before the end tag counts as indentation; without one
        // it is the content, so an element holding two spaces keeps them. The flag is read before
        // it is popped.
        FlushText(!mHadElementChild.empty() && mHadElementChild.back());
        if (!mHadElementChild.empty()) mHadElementChild.pop_back();
        if (mCurrent) mCurrent = mCurrent->GetParent();
        // The hidden document node is every top-level element's parent.
        if (mHadElementChild.empty()) mCurrent = nullptr;
    }
    void Error(const std::string& message) override { Fail(message); }
    void FatalError(const std::string& message) override { Fail(message); }
    void LimitError(const std::string& message) override { Fail(message); }

    bool failed{false};

private:
    void FlushText(bool dropWhitespace) {
        if (mPending.empty()) return;
        if (!(dropWhitespace && IsAllWhitespace(mPending)) && mCurrent) mTree.AddText(mCurrent, mPending);
        mPending.clear();
    }
    void Fail(const std::string& message) {
        failed = true;
        // The first message is kept, being the one closest to the cause.
        if (mMessage.empty()) mMessage = message;
    }

    OV_XML_Results& mTree;
    std::string& mMessage;
    OV_XML_Node* mCurrent{nullptr};
    std::vector<bool> mHadElementChild;
    unistring mPending;
};

} // namespace

// Joins the direct text children only: an element with x, a child b holding y, then z gives xz.
unistring OV_XML_Node::GetTextContent() const {
    unistring text;
    for (const auto& child : mChildren)
        if (child->mText) text += child->mValue;
    return text;
}

bool OV_XML_Node::HasAttribute(const unistring& name) const {
    return std::any_of(mAttributes.begin(), mAttributes.end(), [&](const auto& a) { return a.first == name; });
}

// An absent attribute and an empty one both give an empty text; HasAttribute tells them apart.
unistring OV_XML_Node::GetAttribute(const unistring& name) const {
    for (const auto& [key, value] : mAttributes)
        if (key == name) return value;
    return {};
}

// Replaces the value in place when the name exists, which keeps names unique, as XML requires
// within a tag, and keeps the order in which they are written.
void OV_XML_Node::SetAttribute(const unistring& name, const unistring& value) {
    for (auto& [key, existing] : mAttributes)
        if (key == name) {
            existing = value;
            return;
        }
    mAttributes.emplace_back(name, value);
}

// Relies on mIndex being the node's position in its parent's list. That holds while nodes are only
// appended; inserting or removing one in the middle would require renumbering those after it.
OV_XML_Node* OV_XML_Node::GetNextSibling() const {
    if (!mParent || mIndex + 1 >= mParent->mChildren.size()) return nullptr;
    return mParent->mChildren[mIndex + 1].get();
}

OV_XML_Node* OV_XML_Node::FindChild(const unistring& name) const {
    for (const auto& child : mChildren)
        if (!child->mText && child->mName == name) return child.get();
    return nullptr;
}

OV_XML_Results::OV_XML_Results() = default;
OV_XML_Results::~OV_XML_Results() = default;

// Frees every node, so pointers obtained from the tree earlier become invalid.
void OV_XML_Results::Clear() {
    mDocument.mChildren.clear();
    mParseMessage.clear();
}

// Null starts the walk at the first top-level element, and a null result ends it.
OV_XML_Node* OV_XML_Results::GetNextPeer(const OV_XML_Node* node) const {
    if (!node) return mDocument.GetFirstChild();
    return node->GetNextSibling();
}

OV_XML_Node* OV_XML_Results::AddElement(OV_XML_Node* parent, const unistring& name) {
    // A null parent means the top level. AddText refuses null instead, so no text can stand
    // outside an element.
    OV_XML_Node* owner = parent ? parent : &mDocument;
    if (owner->mText) return nullptr;
    auto node = std::make_unique<OV_XML_Node>();
    node->mName = name;
    node->mParent = owner;
    node->mIndex = owner->mChildren.size();
    owner->mChildren.push_back(std::move(node));
    // The pointer stays valid as siblings are added, because the list holds owning pointers and
    // the nodes themselves do not move.
    return owner->mChildren.back().get();
}

OV_XML_Node* OV_XML_Results::AddText(OV_XML_Node* parent, const unistring& text) {
    if (!parent || parent->mText) return nullptr;
    auto node = std::make_unique<OV_XML_Node>();
    node->mText = true;
    node->mValue = text;
    node->mParent = parent;
    node->mIndex = parent->mChildren.size();
    parent->mChildren.push_back(std::move(node));
    return parent->mChildren.back().get();
}

DBError OV_XML_Results::Parse(OV_XML_Parser& parser, const char* bytes, size_t length) {
    // The previous tree is lost even if this parse fails. The parser must not have been started
    // before, or ParseFirst refuses it.
    Clear();
    OVXMLTreeBuilder builder(*this, mParseMessage);
    parser.SetHandler(&builder);
    DBError error = parser.ParseFirst(bytes, length);
    if (!error.IsError())
        while (parser.ParseNext()) {
        }
    // The builder is local to this call, so the parser must not keep pointing at it.
    parser.SetHandler(nullptr);
    // ParseFirst can return no error although its first piece failed, hence the two further
    // checks.
    if (error.IsError() || builder.failed || parser.Failed()) {
        // Copied first, because Clear empties mParseMessage too.
        std::string message = mParseMessage.empty() ? std::string("the document could not be read") : mParseMessage;
        Clear();
        mParseMessage = std::move(message);
        return DBError(DBError::kInvalidRequest);
    }
    return DBError();
}

DBError WriteBuffer(const OV_XML_Results& tree, unistring& text) {
    // The declared encoding becomes true only once the text is converted, as the overload below
    // does.
    text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (OV_XML_Node* node = tree.GetNextPeer(nullptr); node; node = tree.GetNextPeer(node)) {
        if (!WriteElement(text, *node, 0)) {
            text.clear();
            return DBError(DBError::kInvalidRequest);
        }
    }
    return DBError();
}

DBError WriteBuffer(const OV_XML_Results& tree, std::string& utf8) {
    unistring text;
    DBError error = WriteBuffer(tree, text);
    utf8 = error.IsError() ? std::string() : text.ToUTF8();
    return error;
}

} // namespace Quarn
