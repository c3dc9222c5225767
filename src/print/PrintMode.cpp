/*
 * Reads and edits device modes of both character widths through templates on the structure type,
 * from which a macro makes most member functions of the two classes. A member accessor checks the
 * handle's size, locks it, touches one member and unlocks it, so a null or short handle yields the
 * fallback and ignores writes. Driver data passes between two modes only after kind, version and
 * sizes agree. A mode object owns its handle: cloning duplicates the block and destruction
 * disposes of it.
 */
#include "print/PrintMode.h"

#include <algorithm>
#include <cstring>

namespace {

// A member of the public part, read and written only when the handle holds it.
template <typename Mode, typename Member>
int Get(XHandle handle, Member Mode::*member, int fallback) {
    // The whole public structure must fit: a shorter block counts as no mode, so the read below
    // cannot run past its end.
    if (XGetHandleSize(handle) < sizeof(Mode)) return fallback;
    auto* mode = static_cast<Mode*>(XHLock(handle));
    const int value = int(mode->*member);
    XHUnlock(handle);
    return value;
}

template <typename Mode, typename Member> void Set(XHandle handle, Member Mode::*member, int value) {
    if (XGetHandleSize(handle) < sizeof(Mode)) return;
    auto* mode = static_cast<Mode*>(XHLock(handle));
    // The cast keeps only what the member's type can hold: 70000 copies would be stored in the
    // 16-bit member as 4464.
    mode->*member = Member(value);
    XHUnlock(handle);
}

template <typename Mode, typename Char> void PutName(XHandle handle, const Char* text) {
    if (XGetHandleSize(handle) < sizeof(Mode) || !text) return;
    auto* mode = static_cast<Mode*>(XHLock(handle));
    size_t length = 0;
    // Stops at 31 characters, since CCHDEVICENAME is 32 and the last place must stay zero as the
    // terminator.
    while (text[length] && length < CCHDEVICENAME - 1)
        ++length;
    // Clearing the whole field first removes the tail of a longer old name and supplies the
    // terminating zero.
    std::fill(std::begin(mode->dmDeviceName), std::end(mode->dmDeviceName), Char(0));
    std::copy_n(text, length, mode->dmDeviceName);
    XHUnlock(handle);
}

template <typename Mode, typename Kind> bool Compatible(const Kind& self, const IPrintMode& other) {
    const auto* same = dynamic_cast<const Kind*>(&other);
    // The sizes are checked before GetData, which returns a pointer for any block that is not
    // empty, even one too short for the members compared below.
    if (!same || XGetHandleSize(self.GetHandle()) < sizeof(Mode) || XGetHandleSize(same->GetHandle()) < sizeof(Mode))
        return false;
    const auto* mine = static_cast<const Mode*>(self.GetData());
    const auto* theirs = static_cast<const Mode*>(same->GetData());
    return mine->dmDriverVersion == theirs->dmDriverVersion && mine->dmDriverExtra == theirs->dmDriverExtra;
}

// The private part goes over only where both blocks hold what their own sizes
// promise; a mode read from elsewhere may claim more than it has.
template <typename Mode> bool PrivatePartFits(XHandle handle, const Mode& mode) {
    // A mode with dmSize 220 and dmDriverExtra 1000 needs a handle of at least 1220 bytes.
    return size_t(mode.dmSize) + mode.dmDriverExtra <= XGetHandleSize(handle);
}

template <typename Mode, typename Kind> void CopyPrivate(Kind& self, const IPrintMode& other, bool takeSource) {
    if (!Compatible<Mode>(self, other)) return;
    XHandle mine = self.GetHandle();
    XHandle theirs = other.GetHandle();
    auto* target = static_cast<Mode*>(XHLock(mine));
    auto* source = static_cast<Mode*>(XHLock(theirs));
    if (source->dmDriverExtra == target->dmDriverExtra && PrivatePartFits(mine, *target) &&
        PrivatePartFits(theirs, *source)) {
        // The paper source is the one public member that goes along, and only in the wide kind
        // when the private part is copied too.
        if constexpr (std::is_same_v<Mode, DEVMODEW>)
            if (takeSource) target->dmDefaultSource = source->dmDefaultSource;
        // The private part starts at the block's own dmSize, not at sizeof(Mode), so the two
        // offsets may differ. memmove stays defined when both modes are the same block.
        std::memmove(reinterpret_cast<unsigned char*>(target) + target->dmSize,
                     reinterpret_cast<const unsigned char*>(source) + source->dmSize, source->dmDriverExtra);
    }
    XHUnlock(theirs);
    XHUnlock(mine);
}

void* DataOf(XHandle handle) {
    if (!XGetHandleSize(handle)) return nullptr;
    void* data = XHLock(handle);
    // The pointer outlives the lock, so callers must finish with it before anything can move or
    // dispose of the block.
    XHUnlock(handle);
    return data;
}

} // namespace

// Kind is the class, Mode its structure and ScaleDefault what GetScale answers without usable
// data; the other getters answer 0. A member added here appears in both classes and needs a
// declaration in both.
#define OV_PRINT_MODE_MEMBERS(Kind, Mode, ScaleDefault)                                                          \
    uint32_t Kind::GetFields() const { return uint32_t(Get(mHandle, &Mode::dmFields, 0)); }                      \
    void Kind::SetFields(uint32_t fields) { Set(mHandle, &Mode::dmFields, int(fields)); }                        \
    int Kind::GetOrientation() const { return Get(mHandle, &Mode::dmOrientation, 0); }                           \
    void Kind::SetOrientation(int value) { Set(mHandle, &Mode::dmOrientation, value); }                          \
    int Kind::GetPaperSize() const { return Get(mHandle, &Mode::dmPaperSize, 0); }                               \
    void Kind::SetPaperSize(int value) { Set(mHandle, &Mode::dmPaperSize, value); }                              \
    int Kind::GetPaperLength() const { return Get(mHandle, &Mode::dmPaperLength, 0); }                           \
    void Kind::SetPaperLength(int value) { Set(mHandle, &Mode::dmPaperLength, value); }                          \
    int Kind::GetPaperWidth() const { return Get(mHandle, &Mode::dmPaperWidth, 0); }                             \
    void Kind::SetPaperWidth(int value) { Set(mHandle, &Mode::dmPaperWidth, value); }                            \
    int Kind::GetScale() const { return Get(mHandle, &Mode::dmScale, ScaleDefault); }                            \
    void Kind::SetScale(int value) { Set(mHandle, &Mode::dmScale, value); }                                      \
    int Kind::GetCopies() const { return Get(mHandle, &Mode::dmCopies, 0); }                                     \
    void Kind::SetCopies(int value) { Set(mHandle, &Mode::dmCopies, value); }                                    \
    int Kind::GetDefaultSource() const { return Get(mHandle, &Mode::dmDefaultSource, 0); }                       \
    void Kind::SetDefaultSource(int value) { Set(mHandle, &Mode::dmDefaultSource, value); }                      \
    int Kind::GetCollate() const { return Get(mHandle, &Mode::dmCollate, 0); }                                   \
    void Kind::SetCollate(int value) { Set(mHandle, &Mode::dmCollate, value); }                                  \
    void* Kind::GetData() const { return DataOf(mHandle); }                                                      \
    bool Kind::IsCompatible(const IPrintMode& other) const { return Compatible<Mode>(*this, other); }            \
    Kind::~Kind() { XDisposeHandle(mHandle); }                                                                   \
    IPrintMode* Kind::Clone() const { return new Kind(XHandToHand(mHandle)); }

OV_PRINT_MODE_MEMBERS(PrintMode, DEVMODEW, 100)
OV_PRINT_MODE_MEMBERS(PrintModeA, DEVMODEA, 0)
#undef OV_PRINT_MODE_MEMBERS

void PrintMode::SetDeviceName(const void* text) {
    PutName<DEVMODEW>(mHandle, static_cast<const char16_t*>(text));
}

void PrintModeA::SetDeviceName(const void* text) {
    PutName<DEVMODEA>(mHandle, static_cast<const char*>(text));
}

void PrintMode::CopyDriverData(const IPrintMode& other) {
    CopyPrivate<DEVMODEW>(*this, other, true);
}

void PrintModeA::CopyDriverData(const IPrintMode& other) {
    CopyPrivate<DEVMODEA>(*this, other, false);
}

void PrintMode::SetFromGlobalHandle(HGLOBAL block) {
    // The old mode goes first, so an empty block or a failed allocation leaves no data rather than
    // the previous printer's. Clearing the member keeps the destructor from disposing of the
    // handle twice.
    XDisposeHandle(mHandle);
    mHandle = nullptr;
    const size_t size = GlobalSize(block);
    if (!size) return;
    mHandle = XNewHandle(size);
    if (!mHandle) return;
    const void* source = GlobalLock(block);
    std::memcpy(XHLock(mHandle), source, size);
    XHUnlock(mHandle);
    GlobalUnlock(block);
}
