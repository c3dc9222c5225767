/*
 * Carries text drags into fields, from identifying the drag's source to computing the field's new
 * text. A source is registered under a random token, and the drag carries only that token and the
 * view's ID as bytes, which are resolved against the registry when they come back. Dropped bytes
 * are decoded by flavour into text with carriage returns as line ends, and can be normalised for
 * the field's data type. ApplyDrop works on plain values and returns the resulting text and
 * selection, leaving it to the caller to store them.
 */
#include "layout/objects/behaviors/FieldDrops.h"

#include "basekit/QuadChar.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "ovengine/DataEntryView.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

namespace FieldDrops {

namespace {

/// The field option of a global field: its value exists without records.
constexpr uint32_t kGlobalFieldOption = 0x10000;

struct Registry {
    std::map<uint64_t, DragSource> sources;
    std::mt19937_64 random{std::random_device{}()};
};

// Built on first use and shared by the register, unregister and resolve calls, so tokens mean
// something only within this process.
Registry& Sources() {
    static Registry registry;
    return registry;
}

// Both CR LF pairs and lone line feeds become one carriage return: "a\r\nb\nc" gives "a\rb\rc".
// The CR of a pair is skipped and its LF converted, so the result may be shorter than the input.
Quarn::unistring WithCarriageReturns(const Quarn::unistring& text) {
    Quarn::unistring converted;
    converted.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        converted.push_back(text[i] == u'\n' ? u'\r' : text[i]);
    }
    return converted;
}

} // namespace

uint32_t UnicodeTextFlavor() {
    return Quarn::QuadChar("utxt").GetValue();
}
uint32_t PlainTextFlavor() {
    return Quarn::QuadChar("TEXT").GetValue();
}
uint32_t WindowsTextFlavor() {
    return Quarn::QuadChar("WTXT").GetValue();
}
uint32_t DragSourceFlavor() {
    // The flavour table's own record type, so that a drag's flavour set shows it.
    return Quarn::QuadChar::kType_DragSourceInfo.GetValue();
}

// A view has at most one live entry: registering it again drops the old one, and records with the
// old token no longer resolve. Token 0 is never handed out.
DragSourceRecord RegisterDragSource(const DragSource& source) {
    Registry& registry = Sources();
    std::erase_if(registry.sources, [&](const auto& entry) { return entry.second.view == source.view; });
    uint64_t token = 0;
    while (token == 0 || registry.sources.contains(token))
        token = registry.random();
    registry.sources.emplace(token, source);
    return {token, source.view};
}

void UnregisterDragSource(const DragSourceRecord& record) {
    Sources().sources.erase(record.token);
}

// The layout is the token followed directly by the view, in native byte order. Copying member by
// member keeps struct padding out; ResolveDragSource reads the same offsets, so change both
// together.
std::string EncodeDragSourceRecord(const DragSourceRecord& record) {
    std::string bytes(kDragSourceRecordSize, '\0');
    std::memcpy(bytes.data(), &record.token, sizeof(record.token));
    std::memcpy(bytes.data() + sizeof(record.token), &record.view, sizeof(record.view));
    return bytes;
}

// Succeeds only for bytes of the exact size whose token is registered and whose view matches the
// registered one. The entry stays in place, so a record can be resolved repeatedly until it is
// unregistered or replaced.
std::optional<DragSource> ResolveDragSource(const void* bytes, size_t size) {
    if (!bytes || size != kDragSourceRecordSize) return std::nullopt;
    DragSourceRecord record;
    std::memcpy(&record.token, bytes, sizeof(record.token));
    std::memcpy(&record.view, static_cast<const char*>(bytes) + sizeof(record.token), sizeof(record.view));
    const auto found = Sources().sources.find(record.token);
    if (found == Sources().sources.end() || found->second.view != record.view) return std::nullopt;
    return found->second;
}

std::optional<Quarn::unistring> DecodeDroppedText(uint32_t flavor, const void* bytes, size_t size) {
    if (!bytes) return std::nullopt;
    Quarn::unistring text;
    if (flavor == UnicodeTextFlavor()) {
        // UTF-16 needs at least one whole unit, which also makes the back() call below valid. One
        // trailing null is dropped: 6 bytes holding "ab" and a null give two characters.
        if (size < sizeof(char16_t) || size % sizeof(char16_t) != 0) return std::nullopt;
        size_t count = size / sizeof(char16_t);
        text.resize(count);
        std::memcpy(text.data(), bytes, size);
        if (text.back() == u'\0') text.pop_back();
    } else if (flavor == PlainTextFlavor()) {
        // Each byte becomes the character of the same value. Reading as unsigned keeps 0xE9 at
        // U+00E9; a signed char would widen to U+FFE9.
        const auto* chars = static_cast<const unsigned char*>(bytes);
        text.assign(chars, chars + size);
    } else {
        return std::nullopt;
    }
    // The limit applies before line ends are converted, so a CR LF pair counts as two characters.
    if (text.size() > kMaxDroppedCharacters) return std::nullopt;
    return WithCarriageReturns(text);
}

// Text fields keep the drop untouched. Numbers are only trimmed, so " 12 \r" becomes "12" without
// being parsed. Other types are parsed and written back in the form DBData gives them; if parsing
// fails, the original comes back with its blanks.
Quarn::unistring NormaliseForField(const Quarn::unistring& text, int32_t dataType) {
    if (dataType == Quarn::DBData::kTypeText) return text;
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t first = 0, last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    const Quarn::unistring trimmed(text.substr(first, last - first));
    if (dataType == Quarn::DBData::kTypeNumber) return trimmed;
    Quarn::DBData data;
    if (data.SetAsText(trimmed, dataType).IsError()) return text;
    return data.GetAsText();
}

bool IsGlobal(const Quarn::DBField& field) {
    return field.HasAnyOfOptions(kGlobalFieldOption);
}

bool CanDropIntoField(const Quarn::DBField& field, int32_t userMode, uint64_t foundCount) {
    const bool findMode = userMode == Quarn::DataEntryView::kFindMode;
    const int32_t type = field.GetFieldType();
    // Tested before the found count, because a global field can take a drop with no records found,
    // though not in find mode.
    if (type == Quarn::DBField::kFieldTypeData && field.HasAnyOfOptions(kGlobalFieldOption)) return !findMode;
    if (foundCount == 0) return false;
    if (type == Quarn::DBField::kFieldTypeData) return true;
    // A calculation accepts a drop only as a find criterion.
    return type == Quarn::DBField::kFieldTypeCalculation && findMode;
}

// Works out the text after a drop without touching the target. A placeholder counts as empty text,
// and without insert the drop replaces the whole content.
DropResult ApplyDrop(const DropTarget& target, const Quarn::unistring& dropped, const DropSource& source) {
    DropResult result;
    result.text = target.placeholder ? Quarn::unistring() : target.text;
    // A drag within one field always inserts, since replacing the content would wipe out the text
    // being dragged.
    const bool insert = target.insert || source.sameField;
    size_t position = 0;
    if (!insert)
        result.text.clear();
    else if (!target.placeholder)
        position = std::min(target.position.value_or(result.text.size()), result.text.size());

    if (source.sameField) {
        const size_t end = source.start + source.length;
        // With characters 1 to 3 as the source, a copy is refused only at position 2, strictly
        // inside, while a move is also refused at 1 and 3, where it would change nothing.
        const bool inside = source.copy ? (position > source.start && position < end)
                                        : (position >= source.start && position <= end);
        if (inside) {
            result.error = kDropRefused;
            result.text = target.text;
            return result;
        }
    }
    result.text.insert(position, dropped);
    result.selectionStart = position;
    result.selectionLength = dropped.size();
    if (source.sameField && !source.copy && insert) {
        // The moved characters leave their old place; a drop after them
        // slides back by their length.
        const size_t from = source.start < position ? source.start : source.start + dropped.size();
        // Moving "bc" in "abcdef" to position 5 first gives "abcdebcf", then erasing at 1 leaves
        // "adebcf" with the selection at 3. Moving "de" to position 1 gives "adebcdef"; the old
        // copy has shifted from 3 to 5 and is erased there. The shift uses the dropped length and
        // the erase the source length, as the two may differ.
        result.text.erase(std::min(from, result.text.size()), source.length);
        if (source.start < position) result.selectionStart -= source.length;
    }
    return result;
}

} // namespace FieldDrops
