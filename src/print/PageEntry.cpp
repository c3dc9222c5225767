/*
 * Turns a placed part into a fixed-size record and back. ToBytes and FromBytes walk the same
 * fields in the same order, and only its position tells a field apart. A field added, moved or
 * resized in one must therefore change in the same way in the other.
 */
#include "print/PageEntry.h"

#include "dbcore/KTKeyConstants.h"
#include "ovengine/NodeRecord.h"

#include <algorithm>
#include <cstring>

namespace {

void PutRect(Quarn::SwapOStream& out, const Quarn::CoordRect& rect) {
    for (Quarn::Coord value : {rect.x, rect.y, rect.width, rect.height})
        out.Put(value.Value());
}

void GetCoord(Quarn::SwapIStream& in, Quarn::Coord& value) {
    double number = 0;
    in.Get(number);
    value = number;
}

} // namespace

IDocPreviewController::PageEntryBytes PageEntry::ToBytes() const {
    Quarn::NodeRecordWriter writer;
    Quarn::SwapOStream& out = writer.Stream();
    out.Put(IDocPreviewController::kPageEntryTag);
    out.Put(static_cast<uint8_t>(split ? 1 : 0));
    out.Put(partIndex);
    writer.PutKey(rowKey);
    out.Put(rowOffset);
    // An empty key is written as KBegin, so FromBytes gets the begin key back and not an empty
    // one.
    writer.PutKey(positionKey.IsEmpty() ? static_cast<const Quarn::KTAbstractKey&>(Quarn::KBegin) : positionKey);
    for (Quarn::Coord value : {y, printed, footerGap})
        out.Put(value.Value());
    out.Put(pageNumber);
    out.Put(printRecordNumber);
    out.Put(highestSlot);
    PutRect(out, destination);
    out.Put(static_cast<uint8_t>(measured ? 1 : 0));
    for (Quarn::Coord value : {breakPartTop, breakPosition, breakPartHeight, resumePosition})
        out.Put(value.Value());
    const std::string written = writer.GetBytes();
    IDocPreviewController::PageEntryBytes bytes{};
    // The array starts zeroed, so the room after a shorter stream stays zero. The copy never runs
    // past the end of the record.
    std::memcpy(bytes.data(), written.data(), std::min(written.size(), bytes.size()));
    return bytes;
}

bool PageEntry::FromBytes(const uint8_t* bytes, size_t length) {
    // The length is tested first, so the tag is read only from a buffer of the full record size.
    if (length != IDocPreviewController::kPageEntrySize || bytes[0] != IDocPreviewController::kPageEntryTag)
        return false;
    Quarn::NodeRecordReader reader;
    reader.SetBytes(std::string(reinterpret_cast<const char*>(bytes), length));
    Quarn::SwapIStream& in = reader.Stream();
    uint8_t tag = 0;
    uint8_t splitByte = 0;
    in.Get(tag);
    in.Get(splitByte);
    split = (splitByte & 1) != 0;
    in.Get(partIndex);
    reader.GetKey(rowKey);
    in.Get(rowOffset);
    reader.GetKey(positionKey);
    GetCoord(in, y);
    GetCoord(in, printed);
    GetCoord(in, footerGap);
    in.Get(pageNumber);
    in.Get(printRecordNumber);
    in.Get(highestSlot);
    GetCoord(in, destination.x);
    GetCoord(in, destination.y);
    GetCoord(in, destination.width);
    GetCoord(in, destination.height);
    uint8_t measuredByte = 0;
    in.Get(measuredByte);
    measured = measuredByte != 0;
    GetCoord(in, breakPartTop);
    GetCoord(in, breakPosition);
    GetCoord(in, breakPartHeight);
    GetCoord(in, resumePosition);
    // The fields are already overwritten by the time this answers false, so a caller must not go
    // on using the entry then.
    return reader.IsGood();
}
