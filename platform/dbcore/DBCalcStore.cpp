// The stored form of a compiled formula: the tree written beside the
// formula's text, so that reading a calculation costs no compiling.
#include "dbcore/DBCalc.h"

#include <bit>
#include <cstring>

namespace Quarn {

namespace {

/// The first byte of the stored form; a tree stored in another form is
/// compiled again from its text.
constexpr uint8_t kTreeFormat = 1;

// Writes a node before its children, with no padding or field marks, so only the order of the
// calls tells the fields apart.
class TreeWriter {
public:
    explicit TreeWriter(std::vector<uint8_t>& bytes) : mBytes(bytes) {}

    // This order is the format and must match TreeReader::Node field by field; a change to either
    // needs a new kTreeFormat. A node takes at least 40 bytes, with empty texts and keys; a number
    // spelled "12" adds 4 for its two units. Height is left out because the reader works it out
    // again.
    void Node(const DBCalcNode& node) {
        Byte(static_cast<uint8_t>(node.kind));
        Int(static_cast<uint32_t>(node.begin));
        Int(static_cast<uint32_t>(node.end));
        Short(node.op);
        Text(node.ops);
        // Stored as its bit pattern, so the value returns exactly, without rounding.
        Long(std::bit_cast<uint64_t>(node.number));
        Text(node.text);
        Key(node.tableAliasKey);
        Key(node.fieldKey);
        Short(node.repetition);
        // A built-in function by its name: ids may be numbered again as
        // functions are added, names stay.
        Text(node.function ? std::u16string(node.function->name) : std::u16string());
        Key(node.customKey);
        Int(static_cast<uint32_t>(node.children.size()));
        for (const DBCalcNode& child : node.children) Node(child);
    }

private:
    void Byte(uint8_t value) { mBytes.push_back(value); }
    // High byte first, whatever the machine: 0x1234 is written as 12 34. Int and Long are built on
    // this and keep the same order.
    void Short(uint16_t value) {
        Byte(static_cast<uint8_t>(value >> 8));
        Byte(static_cast<uint8_t>(value));
    }
    void Int(uint32_t value) {
        Short(static_cast<uint16_t>(value >> 16));
        Short(static_cast<uint16_t>(value));
    }
    void Long(uint64_t value) {
        Int(static_cast<uint32_t>(value >> 32));
        Int(static_cast<uint32_t>(value));
    }
    void Text(std::u16string_view text) {
        Int(static_cast<uint32_t>(text.size()));
        for (char16_t unit : text) Short(unit);
    }
    // The extra byte is the length that stands before the content in GetBytes; TreeReader::Key
    // reads it first.
    void Key(const KTAbstractKey& key) { mBytes.insert(mBytes.end(), key.GetBytes(), key.GetBytes() + key.GetLength() + 1); }

    std::vector<uint8_t>& mBytes;
};

// Each read checks what is left before it takes anything, and false travels up to end the whole
// reading.
class TreeReader {
public:
    explicit TreeReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    bool AtEnd() const { return mAt == mBytes.size(); }

    bool Node(DBCalcNode& node, int32_t depth) {
        // The root is at depth 1, so this admits exactly the heights that the parser's Adopt
        // admits, and damaged bytes cannot drive the recursion deeper.
        if (depth > DBCalcScan::kMaxNesting) return false;
        uint8_t kind = 0;
        uint32_t begin = 0, end = 0, count = 0;
        uint64_t number = 0;
        std::u16string function;
        // Kinds above kParameter are refused, so a kind added after it needs this bound moved.
        if (!Byte(kind) || kind > DBCalcNode::kParameter || !Int(begin) || !Int(end) || !Short(node.op) ||
            !Text(node.ops) || !Long(number) || !Text(node.text) || !Key(node.tableAliasKey) || !Key(node.fieldKey) ||
            !Short(node.repetition) || !Text(function) || !Key(node.customKey) || !Int(count))
            return false;
        node.kind = static_cast<DBCalcNode::Kind>(kind);
        node.begin = static_cast<int32_t>(begin);
        node.end = static_cast<int32_t>(end);
        node.number = std::bit_cast<double>(number);
        node.function = nullptr;
        // A name that no longer belongs to a built-in function makes the whole tree unreadable,
        // rather than leaving a call with nothing to run.
        if (!function.empty() && !(node.function = FindCalcFunction(unistring(function)))) return false;
        if (node.kind == DBCalcNode::kCall && !node.function) return false;
        // Each child takes some bytes: a count beyond what is left is damage.
        if (count > mBytes.size() - mAt) return false;
        node.children.resize(count);
        node.height = 1;
        for (DBCalcNode& child : node.children) {
            if (!Node(child, depth + 1)) return false;
            node.height = std::max(node.height, child.height + 1);
        }
        return true;
    }

private:
    bool Byte(uint8_t& value) {
        if (mAt >= mBytes.size()) return false;
        value = mBytes[mAt++];
        return true;
    }
    bool Short(uint16_t& value) {
        if (mBytes.size() - mAt < 2) return false;
        value = static_cast<uint16_t>(mBytes[mAt] << 8 | mBytes[mAt + 1]);
        mAt += 2;
        return true;
    }
    // A char16_t cannot bind to the uint16_t reference above, hence this second form for operators
    // and text units.
    bool Short(char16_t& value) {
        uint16_t unit = 0;
        if (!Short(unit)) return false;
        value = static_cast<char16_t>(unit);
        return true;
    }
    bool Int(uint32_t& value) {
        uint16_t high = 0, low = 0;
        if (!Short(high) || !Short(low)) return false;
        value = uint32_t{high} << 16 | low;
        return true;
    }
    bool Long(uint64_t& value) {
        uint32_t high = 0, low = 0;
        if (!Int(high) || !Int(low)) return false;
        value = uint64_t{high} << 32 | low;
        return true;
    }
    bool Text(std::u16string& text) {
        uint32_t size = 0;
        // Compared in units before the resize, so a damaged length cannot ask for a huge string;
        // it also means that the reads in the loop cannot fail.
        if (!Int(size) || size > (mBytes.size() - mAt) / 2) return false;
        text.resize(size);
        for (char16_t& unit : text) Short(unit);
        return true;
    }
    bool Key(KTSerialKey<9>& key) {
        uint8_t length = 0;
        // Nine bytes is the most this key type holds; a longer one is refused, not cut.
        if (!Byte(length) || length > 9 || mBytes.size() - mAt < length) return false;
        key = KTKey<9>::FromContent(mBytes.data() + mAt, length);
        mAt += length;
        return true;
    }

    std::span<const uint8_t> mBytes;
    size_t mAt{0};
};

} // namespace

void DBCalcFormula::FlattenTree(const DBCalcNode& tree, std::vector<uint8_t>& bytes) {
    bytes.clear();
    bytes.push_back(kTreeFormat);
    TreeWriter(bytes).Node(tree);
}

bool DBCalcFormula::UnflattenTree(std::span<const uint8_t> bytes, DBCalcNode& tree) {
    if (bytes.empty() || bytes[0] != kTreeFormat) return false;
    TreeReader reader(bytes.subspan(1));
    DBCalcNode read;
    // Bytes left over after the root are refused as well, and the caller's tree is replaced only
    // once everything has been read.
    if (!reader.Node(read, 1) || !reader.AtEnd()) return false;
    tree = std::move(read);
    return true;
}

// Takes the tree as given, without checking it against the text; the caller must pass the two that
// belong together.
void DBCalcFormula::SetCompiled(const unistring& text, const KTAbstractKey& contextKey, DBCalcNode tree) {
    mText = text;
    mContextKey = contextKey;
    mTree = std::move(tree);
    mCompiled = true;
}

} // namespace Quarn
