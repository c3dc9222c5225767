/*
 * Stores a device mode as a tagged chunk and reads it back, looking for the wide tag first and the
 * 8-bit tag second. The bytes go into a new handle, which becomes a mode only when its own size
 * fields match the stored length. Writing uses the same order: tag, length, optional option byte,
 * then the raw block.
 */
#include "print/PrintModeChunk.h"

#include "basekit/SwapStream.h"
#include "print/PageFormat.h"
#include "print/PrintCommon.h"

#include <cstddef>
#include <istream>
#include <ostream>

namespace PrintModeChunk {

namespace {

// The stored size fields say where the private part lies; they are believed
// only when they describe exactly the bytes stored and a public part this
// program knows.
template <typename Mode> bool Consistent(const unsigned char* bytes, size_t length) {
    // This must come first, because the size fields can be read only from a complete structure.
    if (length < sizeof(Mode)) return false;
    const auto* mode = reinterpret_cast<const Mode*>(bytes);
    // The public part must reach through dmCollate, or the accessors would take private bytes for
    // public members. With dmSize 220 and dmDriverExtra 1000, only a length of 1220 passes.
    constexpr size_t kSmallest = offsetof(Mode, dmCollate) + sizeof(SHORT);
    return mode->dmSize >= kSmallest && mode->dmSize <= sizeof(Mode) &&
           size_t(mode->dmSize) + mode->dmDriverExtra == length;
}

} // namespace

ReadResult Read(Quarn::SwapIStream& stream, std::streampos chunksStart, uint8_t* option) {
    ReadResult result;
    uint32_t length = 0;
    bool eightBit = false;
    if (!Quarn::ScanForTag(stream, chunksStart, PageFormatWin::kWideTag, length)) {
        if (!Quarn::ScanForTag(stream, chunksStart, PageFormatWin::kEightBitTag, length)) return result;
        eightBit = true;
    }
    // An empty chunk counts as not found; stopping here also keeps the decrement below from
    // wrapping around zero.
    if (length < 1) return result;
    result.found = true;
    if (option) {
        uint8_t flag = 0;
        stream.Get(flag);
        *option = flag != 0 ? 1 : 0;
        --length;
    }
    XHandle handle = XNewHandle(length);
    if (!handle) return result;
    auto* bytes = static_cast<unsigned char*>(XHLock(handle));
    if (length) stream->read(reinterpret_cast<char*>(bytes), length);
    const bool usable = !stream->fail() && (eightBit ? Consistent<DEVMODEA>(bytes, length)
                                                     : Consistent<DEVMODEW>(bytes, length));
    XHUnlock(handle);
    // A chunk cut short sets the fail state, which would otherwise stop the caller from reading
    // anything further.
    stream->clear();
    if (!usable) {
        XDisposeHandle(handle);
        return result;
    }
    if (eightBit)
        result.mode = std::make_unique<PrintModeA>(handle);
    else
        result.mode = std::make_unique<PrintMode>(handle);
    return result;
}

void Write(Quarn::SwapOStream& stream, const IPrintMode* mode, const uint8_t* option) {
    if (!mode) return;
    const size_t size = XGetHandleSize(mode->GetHandle());
    if (!size) return;
    const bool eightBit = dynamic_cast<const PrintModeA*>(mode) != nullptr;
    stream.Put(eightBit ? PageFormatWin::kEightBitTag : PageFormatWin::kWideTag);
    // The length includes the option byte: a 1220-byte mode stored with one is written as 1221.
    stream.Put(uint32_t(size + (option ? 1 : 0)));
    if (option) stream.Put(*option);
    stream->write(static_cast<const char*>(mode->GetData()), std::streamsize(size));
}

} // namespace PrintModeChunk
