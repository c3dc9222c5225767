/*
 * Keeps one set of default object attributes: the base class's attributes, one text and one
 * paragraph style, a field object and a portal object. The set is saved in a database file's temp
 * file as two records, a main one and an extended one, each under its own key. `InitForFile`
 * builds fresh defaults from the theme of the top window's layout, while the free functions at the
 * end load, save and look for the stored ones. `Write` and `Read` must keep the same order of
 * parts, because the main record is one continuous stream.
 */
#include "layoutmode/inspector/SelectionAttrs.h"

#include "dbcore/KTFile.h"

#include "basekit/StringSwapStream.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBFontManager.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ThemeDef.h"

#include <cmath>
#include <limits>
#include <istream>
#include <sstream>
#include <string>

using Quarn::FieldLayoutObject;
using Quarn::OVStyle;
using Quarn::PortalLayoutObject;

namespace {

// An object record is far smaller; a larger length is damage.
constexpr uint32_t kMaxObjectRecordBytes = 1u << 20;

// Built on the first call instead of at program start, so it does not depend on the order in which
// the key constants of other source files are initialised.
const Quarn::KTKey<255>& MainKey() {
    static const Quarn::KTKey<255> key = Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KProfile);
    return key;
}

const Quarn::KTKey<255>& ExtendedKey() {
    static const Quarn::KTKey<255> key =
        Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KProfileExtended, Quarn::KOne);
    return key;
}

// Puts a 32-bit byte count before the record, since two objects follow each other in the main
// stream and the reader needs to know where the first ends. A 300-byte record becomes the count
// 300 and then the 300 bytes.
void WriteObject(Quarn::SwapOStream& out, const Quarn::LayoutObject& object) {
    const std::string bytes = object.GetRecordBytes();
    out.Put(static_cast<uint32_t>(bytes.size()));
    out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reverses `WriteObject`. A zero length, a short read or a record the object rejects gives false,
// and the caller must then give up on the rest of the stream.
bool ReadObject(Quarn::SwapIStream& in, Quarn::LayoutObject& object) {
    uint32_t length = 0;
    in.GetCount(length, 1, kMaxObjectRecordBytes);
    if (in->fail() || length == 0) return false;
    std::string bytes(length, '\0');
    if (in->read(bytes.data(), length).fail()) return false;
    return !object.SetFromRecordBytes(bytes).IsError();
}

} // namespace

// Both objects exist from construction on. `Write`, `Read` and the copy assignment dereference
// them without a null check.
TSelectionAttrs::TSelectionAttrs()
    : Quarn::TLayoutObjectAttrs(), mFieldObject(std::make_unique<FieldLayoutObject>()),
      mPortalObject(std::make_unique<PortalLayoutObject>()) {}

TSelectionAttrs::TSelectionAttrs(const TSelectionAttrs& other) : Quarn::TLayoutObjectAttrs() {
    *this = other;
}

TSelectionAttrs& TSelectionAttrs::operator=(const TSelectionAttrs& other) {
    if (this == &other) return *this;
    Quarn::TLayoutObjectAttrs::operator=(other);
    // Clones the objects, so that a later edit of one set of attributes does not show in the
    // other.
    mFieldObject = std::make_unique<FieldLayoutObject>(*other.mFieldObject);
    mPortalObject = std::make_unique<PortalLayoutObject>(*other.mPortalObject);
    mObjectFlagValue = other.mObjectFlagValue;
    mChangedFlagMask = other.mChangedFlagMask;
    return *this;
}

TSelectionAttrs::~TSelectionAttrs() = default;

// The state is ignored: one style answers for every state. The base class's own per-state styles
// are reached only through the qualified calls below.
Quarn::CharacterStyle TSelectionAttrs::GetTextStyle(OVStyle::State) const {
    return mTextStyle;
}

void TSelectionAttrs::SetTextStyle(const Quarn::CharacterStyle& style, OVStyle::State, bool) {
    mTextStyle = style;
}

Quarn::ParagraphStyle TSelectionAttrs::GetParaStyle(OVStyle::State) const {
    return mParaStyle;
}

void TSelectionAttrs::SetParaStyle(const Quarn::ParagraphStyle& style, OVStyle::State) {
    mParaStyle = style;
}

void TSelectionAttrs::Init(Quarn::DBFileUser& file, int32_t font, int32_t size) {
    Quarn::TLayoutObjectAttrs::Init(file, font, size);
    // The qualified calls are needed: the overrides here would merely assign each kept style to
    // itself and leave the base's normal state as it was.
    Quarn::TLayoutObjectAttrs::SetTextStyle(mTextStyle, OVStyle::kNormal, false);
    Quarn::TLayoutObjectAttrs::SetParaStyle(mParaStyle, OVStyle::kNormal);
}

// Takes ownership and destroys the object held before, so pointers to that one end here. Null is
// ignored, which keeps the member non-null.
void TSelectionAttrs::SetFieldObject(std::unique_ptr<FieldLayoutObject> object) {
    if (object) mFieldObject = std::move(object);
}

void TSelectionAttrs::SetPortalObject(std::unique_ptr<PortalLayoutObject> object) {
    if (object) mPortalObject = std::move(object);
}

// The main stream gets the base attributes, the field object, then the portal object; the extended
// stream gets only the field's extended part. On false, either stream may hold a partial record
// and should be thrown away.
bool TSelectionAttrs::Write(Quarn::SwapOStream& main, Quarn::SwapOStream& extended) {
    const FieldLayoutObject reference;
    // The base record carries the kept styles as its normal state's.
    Quarn::TLayoutObjectAttrs::SetTextStyle(mTextStyle, OVStyle::kNormal, false);
    Quarn::TLayoutObjectAttrs::SetParaStyle(mParaStyle, OVStyle::kNormal);
    if (!Quarn::TLayoutBaseObjectAttrs::Write(reference, main)) return false;
    WriteObject(main, *mFieldObject);
    if (main->fail()) return false;
    mFieldObject->WriteExtended(extended);
    if (extended->fail()) return false;
    WriteObject(main, *mPortalObject);
    return !main->fail();
}

// An empty main stream is refused before anything changes. A later failure leaves the attributes
// partly replaced, so after false a caller should not rely on their former values.
bool TSelectionAttrs::Read(Quarn::SwapIStream& main, Quarn::SwapIStream& extended) {
    const FieldLayoutObject reference;
    if (main->fail() || main->peek() == std::char_traits<char>::eof()) return false;
    const bool ok = Quarn::TLayoutBaseObjectAttrs::Read(reference, main);
    mTextStyle = Quarn::TLayoutObjectAttrs::GetTextStyle(OVStyle::kNormal);
    mParaStyle = Quarn::TLayoutObjectAttrs::GetParaStyle(OVStyle::kNormal);
    if (!ok || !ReadObject(main, *mFieldObject)) return false;
    // Failure of the extended part does not fail the read: the keyboard type is set to 1 and the
    // portal object is still read from the main stream.
    if (!mFieldObject->ReadExtended(extended)) mFieldObject->SetKeyboardType(1);
    const bool portalOk = ReadObject(main, *mPortalObject);
    if (mPortalObject->GetTableAliasKey() == Quarn::KNull) mPortalObject->SetTableAliasKey(Quarn::KUnknown);
    return portalOk && !main->fail();
}

void TSelectionAttrs::InitForFile(Quarn::OVFileUser& file) {
    int32_t font = 0;
    int32_t size = 0;
    const Quarn::OVWindowModel* top = file.GetTopWindow(false);
    const Quarn::OVLayout* layout = top ? top->GetLayout() : nullptr;
    Quarn::ThemeDef theme;
    if (layout && !Quarn::ThemeDef::ReadLayoutTheme(*layout, theme).IsError()) {
        if (const OVStyle* textBox = theme.GetStyle(OVStyle::kTextBox)) {
            // Only a normal-state size held as a length counts; otherwise `size` stays 0 and the
            // document's size is used. Thus -12.7 gives 12, 40000 gives 32767, and 0.5 truncates
            // to 0 and so falls back.
            const OVStyle::Value* value = textBox->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize);
            // Whole points, the sign dropped, within what a text size holds: a size
            // the theme got wrong must not wrap round to another one.
            if (const auto* length = value ? std::get_if<OVStyle::Length>(value) : nullptr;
                length && std::isfinite(length->value))
                size = static_cast<int32_t>(
                    std::min(std::abs(std::trunc(length->value)), double(std::numeric_limits<int16_t>::max())));
        }
    }
    // Themes name no face of their own here; a theme without a usable size
    // falls back to the document's, never to a size of 0.
    if (font == 0) font = Quarn::DBFontManager::DocumentFont;
    if (size <= 0) size = Quarn::DBFontManager::DocumentFontSize;
    Init(file, font, size);
    mFieldObject = std::make_unique<FieldLayoutObject>();
    mPortalObject = std::make_unique<PortalLayoutObject>();
}

// The main record is required. A missing extended one is passed on as an empty stream, leaving it
// to `Read` to cope.
bool ReadDefaultObjectAttrs(Quarn::DBFileUser& file, TSelectionAttrs& attrs) {
    Quarn::KTPosition root = file.GetTempFilePos();
    std::vector<uint8_t> main;
    std::vector<uint8_t> extended;
    if (root.Get(MainKey(), main) != 1) return false;
    if (root.Get(ExtendedKey(), extended) != 1) extended.clear();
    std::istringstream mainBytes(std::string(main.begin(), main.end()));
    std::istringstream extendedBytes(std::string(extended.begin(), extended.end()));
    Quarn::SwapIStream mainStream(mainBytes);
    Quarn::SwapIStream extendedStream(extendedBytes);
    return attrs.Read(mainStream, extendedStream);
}

// Both records are built in memory first, so a failed `Write` leaves the stored defaults
// untouched.
bool WriteDefaultObjectAttrs(Quarn::DBFileUser& file, TSelectionAttrs& attrs) {
    std::ostringstream mainBytes;
    std::ostringstream extendedBytes;
    Quarn::SwapOStream mainStream(mainBytes);
    Quarn::SwapOStream extendedStream(extendedBytes);
    Quarn::KTFile* store = file.GetTempFile();
    if (!attrs.Write(mainStream, extendedStream) || !store) return false;
    Quarn::KTPosition root = file.GetTempFilePos();
    const std::string main = mainBytes.str();
    const std::string extended = extendedBytes.str();
    // Both records or neither: a main record beside an extended one of other
    // defaults would read back as defaults nobody chose.
    if (store->BeginTransaction().IsError()) return false;
    // If the first put fails the second is not tried, and the transaction is aborted either way.
    const bool written = !root.Put(MainKey(), main.data(), static_cast<uint32_t>(main.size())).IsError() &&
                         !root.Put(ExtendedKey(), extended.data(), static_cast<uint32_t>(extended.size())).IsError();
    if (!written) {
        (void)store->AbortTransaction();
        return false;
    }
    // The records count as saved only once the commit succeeds.
    return !store->CommitTransaction().IsError();
}

// Stricter than `ReadDefaultObjectAttrs`, which can do with the main record alone. It tests only
// that both keys exist, not that their contents can be read.
bool HasStoredDefaultObjectAttrs(Quarn::DBFileUser& file) {
    Quarn::KTPosition root = file.GetTempFilePos();
    return file.GetTempFile() && root.NodeExists(MainKey()) && root.NodeExists(ExtendedKey());
}
