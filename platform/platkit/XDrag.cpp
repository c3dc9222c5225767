/*
 * Keeps a drag's items and flavours, supplies promised data when it is asked for, and runs the
 * loop that carries a drag from the press to its end. TrackDrag reads the message queue and feeds
 * mouse moves to a DragTracker, which turns them into enter, over, leave and drop calls on the
 * registered windows. Data from another program is first translated into the same items and
 * flavours. A drag leaving for another program goes the opposite way, as MIME offers plus a file
 * copy. The registrations, the tracked drag and the current drag are shared static state without
 * locking.
 */
#include "platkit/XDrag.h"

#include "basekit/QuadChar.h"
#include "basekit/unistring.h"
#include "headless/ScriptedUser.h"
#include "viewkit/Viewkit.h"
#include "win/WinDisplay.h"
#include "win/WinKeyState.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Ties a window to its callback. The context is handed back to the callback as it was given and is
// not freed here.
struct XDragTargetRegistration {
    HWND window{nullptr};
    XDragTargetCallback callback{nullptr};
    void* context{nullptr};
};

namespace {

// Each registration sits in its own heap block, so the pointer XRegisterDragTarget gives out stays
// valid while the vector grows.
std::vector<std::unique_ptr<XDragTargetRegistration>>& Registrations() {
    static std::vector<std::unique_ptr<XDragTargetRegistration>> registrations;
    return registrations;
}

bool IsRegistered(HWND window) {
    const auto& all = Registrations();
    return std::any_of(all.begin(), all.end(), [window](const auto& r) { return r->window == window; });
}

} // namespace

// The caller owns the new drag and ends it with DisposeDrag.
int32_t XDrag::NewDrag(HWND window, XDragRef** drag) {
    if (!drag) return kParamError;
    *drag = new XDragRef(window, nullptr);
    return 0;
}

namespace {

// Gives -1 for anything but a hex digit, which lets the caller tell a broken escape from the digit
// 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The MIME type without its parameters, and whether its charset (when
// given) is UTF-8.
std::string BareMimeType(const std::string& type, bool& utf8) {
    const size_t semicolon = type.find(';');
    std::string bare = type.substr(0, semicolon);
    while (!bare.empty() && bare.back() == ' ') bare.pop_back();
    for (char& c : bare) c = char(std::tolower(static_cast<unsigned char>(c)));
    // A type without parameters counts as UTF-8. "text/plain;charset=utf-8" does too, while
    // "text/plain;charset=iso-8859-1" does not.
    utf8 = semicolon == std::string::npos;
    if (!utf8) {
        std::string parameters = type.substr(semicolon + 1);
        for (char& c : parameters) c = char(std::tolower(static_cast<unsigned char>(c)));
        utf8 = parameters.find("charset=utf-8") != std::string::npos ||
               parameters.find("charset=\"utf-8\"") != std::string::npos;
    }
    return bare;
}

} // namespace

std::string XDrag::LocalPathOfFileAddress(const std::string& address) {
    // The prefix is 7 characters long, which is what the next step cuts off. For "localhost/" 9 of
    // the 10 characters go, so that the path keeps its leading slash.
    if (!StartsWithNoCase(address, "file://")) return {};
    std::string rest = address.substr(7);
    // "file:///path" has no host; "file://localhost/path" names this machine.
    if (StartsWithNoCase(rest, "localhost/")) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return {};
    // Cut before the escapes are decoded, so a name holding an escaped "?" (%3F) or "#" (%23)
    // stays whole.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the text. In "/a%20b" the digits 2 and 0 give 2 * 16 + 0 =
        // 32, a space, and the path becomes "/a b".
        const int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? HexDigit(rest[i + 2]) : -1;
        if (high < 0 || low < 0) return {};
        path += char(high * 16 + low);
        i += 2;
    }
    // An escaped NUL (%00) would end the name early in the drop block and in C calls, so the whole
    // address is refused.
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

// Lays out a 20-byte DROPFILES header, then the path as little-endian UTF-16, then two wide NULs:
// one ends the name, the other the list. The path "/a" takes 20 + 4 + 4 = 28 bytes.
std::vector<uint8_t> XDrag::MakeFileDropBlock(const std::string& path) {
    std::vector<uint8_t> block(20, 0);
    block[0] = 20; // the list follows the header
    block[16] = 1; // wide characters
    for (char16_t c : Quarn::unistring::FromUTF8(path)) {
        block.push_back(uint8_t(c & 0xFF));
        block.push_back(uint8_t(c >> 8));
    }
    block.insert(block.end(), {0, 0, 0, 0});
    return block;
}

XDragRef* XDrag::NewDragForDataObject(HWND window, void* dataObject) {
    auto* drag = new XDragRef(window, dataObject);
    const auto* desktop = static_cast<const XDesktopDragData*>(dataObject);
    if (!desktop) return drag;
    // Numbering runs on across lists and moves only for accepted files, so a value above 1 later
    // means that at least one file was found.
    uint32_t nextItem = 1;
    for (const Win::DragOffer& offer : desktop->offers) {
        bool utf8 = false;
        if (BareMimeType(offer.mimeType, utf8) != "text/uri-list") continue;
        const std::string list(offer.bytes.begin(), offer.bytes.end());
        size_t start = 0;
        while (start < list.size()) {
            // Lines of a URI list end in CR LF, but a bare LF and a last line without an end are
            // accepted too. Lines starting with "#" are comments in that format.
            size_t end = list.find('\n', start);
            if (end == std::string::npos) end = list.size();
            std::string line = list.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            const std::string path = LocalPathOfFileAddress(line);
            if (path.empty()) continue;
            const std::vector<uint8_t> block = MakeFileDropBlock(path);
            AddDragItemFlavor(drag, nextItem++, Quarn::QuadChar::kType_HDrop.GetValue(), block.data(),
                              int32_t(block.size()), 0);
        }
    }
    // A file manager offers the files' names as text too: the files are the drag.
    if (nextItem > 1) return drag;
    // Everything here goes into item 1 under different types. AddDragItemFlavor refuses a second
    // flavour of a type, so the first offer of each type wins.
    for (const Win::DragOffer& offer : desktop->offers) {
        bool utf8 = false;
        const std::string type = BareMimeType(offer.mimeType, utf8);
        // Flavour sizes are passed as int32_t, so a larger offer cannot be described.
        if (offer.bytes.size() > size_t(INT32_MAX)) continue;
        if (type == "text/plain" && utf8) {
            const std::u16string text = Quarn::unistring::FromUTF8(
                std::string_view(reinterpret_cast<const char*>(offer.bytes.data()), offer.bytes.size()));
            AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_utxt.GetValue(), text.data(),
                              int32_t(text.size() * sizeof(char16_t)), 0);
        } else if (type == "image/png") {
            AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_PNG.GetValue(), offer.bytes.data(),
                              int32_t(offer.bytes.size()), 0);
        } else if (type == "image/jpeg") {
            AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_JPEG.GetValue(), offer.bytes.data(),
                              int32_t(offer.bytes.size()), 0);
        }
    }
    return drag;
}

// Clearing the static pointers is what tells a running TrackDrag that its drag is gone. It
// compares sTracked with its own pointer before touching the drag again.
void XDrag::DisposeDrag(XDragRef* drag) {
    if (!drag) return;
    if (sCurrent == drag) sCurrent = nullptr;
    if (sTracked == drag) sTracked = nullptr;
    delete drag;
}

// The pointer leads into the item vector and is good only until an item is added. The drag must
// not be null; the public calls check that first.
XDragRef::Item* XDrag::FindItem(XDragRef* drag, uint32_t item) {
    auto found = std::find_if(drag->mItems.begin(), drag->mItems.end(),
                              [item](const XDragRef::Item& i) { return i.reference == item; });
    return found == drag->mItems.end() ? nullptr : &*found;
}

XDragRef::Flavor* XDrag::FindFlavor(XDragRef::Item& item, uint32_t type) {
    auto found = std::find_if(item.flavors.begin(), item.flavors.end(),
                              [type](const XDragRef::Flavor& f) { return f.type == type; });
    return found == item.flavors.end() ? nullptr : &*found;
}

// Data that is present with size 0 counts as supplied and empty, not as promised. Without data the
// size is ignored.
int32_t XDrag::AddDragItemFlavor(XDragRef* drag, uint32_t item, uint32_t type, const void* data, int32_t size,
                                 uint32_t flags) {
    if (!drag) return kBadDragRef;
    if (data && size < 0) return kParamError;
    XDragRef::Item* target = FindItem(drag, item);
    if (!target) target = &drag->mItems.emplace_back(XDragRef::Item{item, {}});
    if (FindFlavor(*target, type)) return kDuplicateFlavor;
    // The promised bit is stripped from what is stored, because GetFlavorFlags works it out from
    // hasData. A stored copy would go stale once the data arrived.
    XDragRef::Flavor flavor{type, flags & ~kFlavorDataPromised, data != nullptr, {}};
    if (data) flavor.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    target->flavors.push_back(std::move(flavor));
    return 0;
}

// Fills a flavour that already exists and never adds one, so the sender must have promised or
// added it before. This is the call a send procedure uses to deliver.
int32_t XDrag::SetDragItemFlavorData(XDragRef* drag, uint32_t item, uint32_t type, const void* data,
                                     int32_t size, uint32_t offset) {
    if (!drag) return kBadDragRef;
    if (size < 0 || (size > 0 && !data)) return kParamError;
    XDragRef::Item* target = FindItem(drag, item);
    if (!target) return kBadDragItem;
    XDragRef::Flavor* flavor = FindFlavor(*target, type);
    if (!flavor) return kBadDragFlavor;
    // Grows but never shrinks, so data can arrive in pieces. With 4 bytes present, writing 3 at
    // offset 6 makes 9, and bytes 4 and 5 are zero.
    if (flavor->data.size() < size_t(offset) + size_t(size))
        flavor->data.resize(size_t(offset) + size_t(size));
    if (size > 0) std::memcpy(flavor->data.data() + offset, data, size_t(size));
    // Set even for a write of size 0, which is how a promise is fulfilled with empty data.
    flavor->hasData = true;
    return 0;
}

int32_t XDrag::CountDragItems(XDragRef* drag, uint16_t* count) {
    if (!drag) return kBadDragRef;
    if (!count) return kParamError;
    *count = uint16_t(drag->mItems.size());
    return 0;
}

int32_t XDrag::GetDragItemReferenceNumber(XDragRef* drag, uint16_t index, uint32_t* item) {
    if (!drag) return kBadDragRef;
    if (!item) return kParamError;
    // Indexes start at 1, so 0 is refused here before the subtraction could wrap.
    if (index < 1 || index > drag->mItems.size()) return kBadDragItem;
    *item = drag->mItems[index - 1].reference;
    return 0;
}

// Does not call the send procedure, so a target can look at what is on offer without making the
// sender produce it.
int32_t XDrag::GetFlavorFlags(XDragRef* drag, uint32_t item, uint32_t type, uint32_t* flags) {
    if (!drag) return kBadDragRef;
    if (!flags) return kParamError;
    XDragRef::Item* target = FindItem(drag, item);
    if (!target) return kBadDragItem;
    const XDragRef::Flavor* flavor = FindFlavor(*target, type);
    if (!flavor) return kBadDragFlavor;
    *flags = flavor->flags | (flavor->hasData ? 0 : kFlavorDataPromised);
    return 0;
}

// The one way to a flavour's bytes, used for sizes, copies and offers to the desktop. Once the
// data has been stored, hasData keeps the send procedure from being asked again.
int32_t XDrag::FindFlavorData(XDragRef* drag, uint32_t item, uint32_t type, XDragRef::Flavor** flavor) {
    if (!drag) return kBadDragRef;
    XDragRef::Item* target = FindItem(drag, item);
    if (!target) return kBadDragItem;
    XDragRef::Flavor* found = FindFlavor(*target, type);
    if (!found) return kBadDragFlavor;
    if (!found->hasData) {
        if (!drag->mSendProc) return kCantGetFlavor;
        // An error from the procedure goes to the caller unchanged.
        if (const int32_t result = drag->mSendProc(type, drag->mSendRefCon, item, drag)) return result;
        // The procedure may have added items or flavours: look again.
        target = FindItem(drag, item);
        // Adding items or flavours can reallocate the vectors, which leaves the earlier pointers
        // dangling.
        found = target ? FindFlavor(*target, type) : nullptr;
        // Covers a procedure that answered 0 without storing anything.
        if (!found || !found->hasData) return kCantGetFlavor;
    }
    *flavor = found;
    return 0;
}

int32_t XDrag::GetFlavorDataSize(XDragRef* drag, uint32_t item, uint32_t type, int32_t* size) {
    if (!size) return kParamError;
    XDragRef::Flavor* flavor = nullptr;
    if (const int32_t result = FindFlavorData(drag, item, type, &flavor)) return result;
    *size = int32_t(flavor->data.size());
    return 0;
}

// The size is read as the buffer's room and written back as the count copied. Room 0 with no
// buffer is allowed and still makes the sender supply promised data.
int32_t XDrag::GetFlavorData(XDragRef* drag, uint32_t item, uint32_t type, void* buffer, int32_t* size,
                             uint32_t offset) {
    if (!size || *size < 0 || (*size > 0 && !buffer)) return kParamError;
    XDragRef::Flavor* flavor = nullptr;
    if (const int32_t result = FindFlavorData(drag, item, type, &flavor)) return result;
    // An offset at or past the end gives 0 bytes and success. With 10 bytes, offset 8 and room for
    // 4, available is 2, so 2 bytes are copied.
    const size_t available = offset < flavor->data.size() ? flavor->data.size() - offset : 0;
    const size_t copied = std::min(available, size_t(*size));
    if (copied) std::memcpy(buffer, flavor->data.data() + offset, copied);
    *size = int32_t(copied);
    return 0;
}

int32_t XDrag::SetDragSendProc(XDragRef* drag, XDragSendProc proc, void* refCon) {
    if (!drag) return kBadDragRef;
    drag->mSendProc = proc;
    drag->mSendRefCon = refCon;
    return 0;
}

int32_t XDrag::SetDragItemBounds(XDragRef* drag, uint32_t item, const Quarn::CoordRect& bounds) {
    if (!drag) return kBadDragRef;
    XDragRef::Item* target = FindItem(drag, item);
    if (!target) return kBadDragItem;
    target->bounds = bounds;
    target->hasBounds = true;
    return 0;
}

int32_t XDrag::GetDragItemBounds(XDragRef* drag, uint32_t item, Quarn::CoordRect* bounds) {
    if (!drag) return kBadDragRef;
    if (!bounds) return kParamError;
    const XDragRef::Item* target = FindItem(drag, item);
    if (!target || !target->hasBounds) return kBadDragItem;
    // With bounds at x 100, an origin at 110 and the mouse at 150, the result is 100 + 150 - 110 =
    // 140. The stored bounds do not change, so repeated calls do not add up.
    const Quarn::CoordPoint mouse = drag->mMouseLocation, origin = drag->mOrigin;
    *bounds = target->bounds;
    bounds->x = double(bounds->x) + double(mouse.x) - double(origin.x);
    bounds->y = double(bounds->y) + double(mouse.y) - double(origin.y);
    return 0;
}

int32_t XDrag::SetDragItemDropBounds(XDragRef* drag, uint32_t item, const Quarn::CoordRect& bounds) {
    if (!drag) return kBadDragRef;
    XDragRef::Item* target = FindItem(drag, item);
    if (!target) return kBadDragItem;
    target->dropBounds = bounds;
    return 0;
}

// Unlike GetDragItemBounds, this succeeds for an item whose rectangle was never set and gives the
// initial one.
int32_t XDrag::GetDragItemDropBounds(XDragRef* drag, uint32_t item, Quarn::CoordRect* bounds) {
    if (!drag) return kBadDragRef;
    if (!bounds) return kParamError;
    const XDragRef::Item* target = FindItem(drag, item);
    if (!target) return kBadDragItem;
    *bounds = target->dropBounds;
    return 0;
}

namespace {

// The drop target under the mouse: the window there or the nearest of its
// parents that registered.
HWND DragTargetAt(POINT screen) {
    for (HWND window = WindowFromPoint(screen); window; window = GetParent(window))
        if (IsRegistered(window)) return window;
    return nullptr;
}

POINT ScreenPointOf(const MSG& message) {
    // The coordinates are signed 16-bit values relative to the window's client area. A pointer
    // left of or above it gives negative ones: 0xFFFF must become -1, not 65535. Wheel messages
    // carry screen coordinates and do not belong here.
    POINT point{int16_t(uint16_t(uint32_t(message.lParam) & 0xFFFF)),
                int16_t(uint16_t((uint32_t(message.lParam) >> 16) & 0xFFFF))};
    ClientToScreen(message.hwnd, &point);
    return point;
}

// The key state a drop target gets: the mouse message's buttons, Shift and
// Control, and Alt, which mouse messages do not carry.
DWORD KeyStateOf(WPARAM buttonsAndKeys) {
    const WPARAM kept = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL;
    return DWORD((buttonsAndKeys & kept) | (GetKeyState(VK_MENU) < 0 ? MK_ALT : 0));
}

// For the first step of a drag, before any mouse message has come. The left button is taken as
// held.
DWORD KeyStateNow() {
    return KeyStateOf(MK_LBUTTON | (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) |
                      (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0));
}

bool IsUserInput(UINT message) {
    return (message >= WM_KEYDOWN && message <= WM_SYSKEYUP) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) || message == WM_MOUSEHWHEEL;
}

// One drag's way over the windows: the target under the mouse hears that the
// drag entered, moved over it and left it, or that it was dropped there.
class DragTracker {
public:
    // The tracker borrows the drag and has no destructor that tells the target, so each path that
    // ends a drag must call Release or Cancel.
    explicit DragTracker(XDragRef* drag) : mDrag(drag) {}

    // `delivered` is the window the system gave the move to: when the
    // pointer lies within it, it is the one under the pointer, though a
    // window lying over it hides it from the point's own lookup.
    void MoveTo(POINT screen, DWORD keyState, HWND delivered = nullptr) {
        // Puts the cursor at the message's point, so that a target asking for the cursor position
        // during its callback sees the place it is being told about.
        SetCursorPos(screen.x, screen.y);
        HWND under = nullptr;
        RECT area{};
        if (delivered && GetWindowRect(delivered, &area) && screen.x >= area.left && screen.x < area.right &&
            screen.y >= area.top && screen.y < area.bottom) {
            // The delivered window itself may not be registered, so the nearest registered parent
            // stands in for it, as in DragTargetAt.
            for (HWND window = delivered; window && !under; window = GetParent(window))
                if (IsRegistered(window)) under = window;
        }
        if (!under) under = DragTargetAt(screen);
        if (under == mTarget) {
            // The target's latest answer and effect replace the earlier ones, since Release
            // decides by them.
            if (mTarget) mTaken = XSendDragToWindow(mTarget, kXDragOver, mDrag, keyState, &mEffect) != 0;
            return;
        }
        // The old target hears that the drag left before the new one hears that it entered, so no
        // two targets hold the drag at once.
        LeaveTarget();
        mTarget = under;
        if (mTarget) mTaken = XSendDragToWindow(mTarget, kXDragEnter, mDrag, keyState, &mEffect) != 0;
    }

    // A target that did not take the drag where it was last told, or offered
    // no action for it, hears that it left instead of a drop.
    int32_t Release(POINT screen, DWORD keyState, HWND delivered = nullptr) {
        // Runs a last enter or over at the release point, so the decision rests on the final
        // position and keys rather than on the previous move.
        MoveTo(screen, keyState, delivered);
        if (!mTarget || !mTaken || mEffect == 0) {
            LeaveTarget();
            return XDrag::kDragNotAccepted;
        }
        DWORD effect = 0;
        // The target is cleared before the call, so no leave follows a drop. The effect reported
        // by the drop decides the result; the callback's return value is not used.
        XSendDragToWindow(std::exchange(mTarget, nullptr), kXDrop, mDrag, keyState, &effect);
        return effect ? 0 : XDrag::kDragNotAccepted;
    }

    int32_t Cancel() {
        LeaveTarget();
        return XDrag::kUserCanceled;
    }

private:
    // Can be called with no target, and then it only resets the answer. The target is cleared
    // before its callback runs, so it hears one leave.
    void LeaveTarget() {
        if (mTarget) XSendDragToWindow(std::exchange(mTarget, nullptr), kXDragLeave, mDrag, 0, &mEffect);
        mTaken = false;
        mEffect = 0;
    }

    XDragRef* mDrag{nullptr};
    HWND mTarget{nullptr};
    // Whether the target took the last enter or over, and the effect it gave then. Both must be
    // non-zero for a drop to be sent.
    bool mTaken{false};
    DWORD mEffect{0};
};

// The flavours other programs understand, by their MIME types, in the order
// they are offered, and the extension a copy of each as a file takes.
struct DesktopType {
    Quarn::QuadChar type;
    const char* mimeType;
    const char* extension;
};
// The order matters: the first type the drag can supply also becomes the file copy.
const DesktopType kDesktopTypes[] = {
    {Quarn::QuadChar::kType_PNG, "image/png", "png"},   {Quarn::QuadChar::kType_JPEG, "image/jpeg", "jpg"},
    {Quarn::QuadChar::kType_GIFf, "image/gif", "gif"},  {Quarn::QuadChar::kType_SVG, "image/svg+xml", "svg"},
    {Quarn::QuadChar::kType_PDF, "application/pdf", "pdf"}, {Quarn::QuadChar::kType_WAVE, "audio/x-wav", "wav"},
};

// The copy a drag out leaves for its taker, who may read it after the drop:
// in a folder only this user may enter, which the next drag out (or the
// program's end) takes away.
std::string& DragOutFolder() {
    static std::string folder;
    return folder;
}

// Used before each new copy and at exit. Errors are ignored, and the path is forgotten even if
// something could not be deleted.
void RemoveDragOutFolder() {
    std::string& folder = DragOutFolder();
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
}

std::string WriteDragOutCopy(const std::vector<uint8_t>& bytes, const char* extension) {
    // This call also constructs the folder string before the exit handler is registered. Exit work
    // runs in reverse order, so the handler still finds the string alive.
    RemoveDragOutFolder();
    // A static initialiser runs once, so the handler is registered once however many copies are
    // made.
    static const bool cleanedAtExit = std::atexit(RemoveDragOutFolder) == 0;
    (void)cleanedAtExit;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // An unset or empty variable falls back to the system's temporary folder.
    std::string base = runtime && *runtime ? runtime : std::filesystem::temp_directory_path(error).string();
    if (base.empty()) return {};
    std::string pattern = base + "/orvel-drag-XXXXXX";
    // mkdtemp replaces the X characters in place and creates the folder with access for its owner
    // alone.
    if (!mkdtemp(pattern.data())) return {};
    // Noted before the file is written, so a failed write still leaves a folder that the next
    // cleanup removes.
    DragOutFolder() = pattern;
    const std::string path = pattern + "/Container." + extension;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a full disk may show up only now. The stream is tested
    // afterwards for that reason.
    out.close();
    if (!out) return {};
    chmod(path.c_str(), 0600);
    return path;
}

} // namespace

bool XDrag::TakeDesktopOffers(XDragRef* drag, std::vector<Win::DragOffer>& offers, std::string& file) {
    offers.clear();
    file.clear();
    if (drag->mItems.empty()) return false;
    // Other items are not offered, even when the first has nothing usable.
    const uint32_t item = drag->mItems.front().reference;
    const char* extension = nullptr;
    for (const DesktopType& desktop : kDesktopTypes) {
        XDragRef::Flavor* flavor = nullptr;
        // May run the sender's procedure for a promised type. A type that is missing, refused or
        // empty is passed over and the next one is tried.
        if (FindFlavorData(drag, item, desktop.type.GetValue(), &flavor) != 0 || !flavor || flavor->data.empty())
            continue;
        // Taken from the first type that worked, which is also the first offer. A drag with JPEG
        // and PDF offers both and writes the JPEG bytes with the extension jpg.
        if (!extension) extension = desktop.extension;
        offers.push_back({desktop.mimeType, flavor->data});
    }
    if (offers.empty()) return false;
    file = WriteDragOutCopy(offers.front().bytes, extension);
    // Without the file there is no hand-over, even if offers were collected. TrackDrag then treats
    // the move as an ordinary one.
    return !file.empty();
}

int32_t XDrag::TrackDrag(XDragRef* drag, HWND, HWND window, Quarn::CoordPoint start) {
    if (!drag) return kBadDragRef;
    if (!IsWindow(window)) return kParamError;
    // One drag at a time: the mouse is the first one's until it is let go.
    if (sTracked) return kUserCanceled;
    drag->mOrigin = start;
    sTracked = drag;
    // The previous current drag is kept so that it can be put back at the end.
    XDragRef* const previousCurrent = std::exchange(sCurrent, drag);
    // The drag has the mouse now, not the window that was pressed.
    ReleaseCapture();
    DragTracker tracker(drag);
    POINT cursor{};
    GetCursorPos(&cursor);
    // Tells the target already under the pointer about the drag at once, without waiting for the
    // mouse to move.
    tracker.MoveTo(cursor, KeyStateNow());

    int32_t result = kUserCanceled;
    for (;;) {
        // The views go on as under the program's own loop: they redraw and
        // take their messages while the mouse is held.
        Viewkit::DeliverPostedMessages();
        // Both deliveries can run code that disposes of the drag, so the check that it is still
        // tracked has to come after them.
        Viewkit::DeliverDueTimers();
        // A drag disposed of by whoever it reached is over, and told nobody.
        if (sTracked != drag) return kUserCanceled;
        MSG message{};
        bool quit = false;
        // Waiting messages are taken without blocking, which leaves room for the headless case
        // below. Taking WM_QUIT this way removes it from the queue.
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            quit = message.message == WM_QUIT;
        } else if (!Win::GetDisplay() && Testing::ScriptedUser::GetPendingInputCount() == 0) {
            // Nobody is left to let go of the button.
            result = tracker.Cancel();
            break;
        } else {
            // Blocks until something arrives. GetMessageW returns 0 for WM_QUIT and still fills in
            // the message, so the exit code can be posted again.
            quit = !GetMessageW(&message, nullptr, 0, 0);
        }
        if (quit) {
            // The program's own loop still has to see its end.
            PostQuitMessage(int(message.wParam));
            result = tracker.Cancel();
            break;
        }
        if (message.message == WM_MOUSEMOVE) {
            // Out over another program, the desktop carries the drag on, with
            // what that program can understand of it.
            std::vector<Win::DragOffer> offers;
            std::string file;
            if (Win::IDisplay* display = Win::GetDisplay();
                display && display->IsPointerOutside() && TakeDesktopOffers(drag, offers, file)) {
                // The last target inside the program hears that the drag left before the desktop
                // takes over. The cancel result is replaced by what the desktop answers.
                tracker.Cancel();
                result = display->DragOut(window, offers, file) ? 0 : kDragNotAccepted;
                break;
            }
            tracker.MoveTo(ScreenPointOf(message), KeyStateOf(message.wParam), message.hwnd);
        } else if (message.message == WM_LBUTTONUP) {
            result = tracker.Release(ScreenPointOf(message), KeyStateOf(message.wParam), message.hwnd);
            break;
        } else if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
                   message.wParam == WPARAM(VK_ESCAPE)) {
            result = tracker.Cancel();
            break;
        } else if (!IsUserInput(message.message)) {
            // The drag holds the mouse and the keys; everything else goes on.
            DispatchMessageW(&message);
        }
    }
    sTracked = nullptr;
    // Restored only if the current drag is still this one; a drag set through SetCurrentDrag in
    // the meantime stays.
    if (sCurrent == drag) sCurrent = previousCurrent;
    return result;
}

// One registration per window: a second attempt gets none and leaves the first in place.
XDragTargetRegistration* XRegisterDragTarget(HWND window, XDragTargetCallback callback, void* context) {
    auto& all = Registrations();
    if (!IsWindow(window) || !callback || IsRegistered(window)) return nullptr;
    all.push_back(
        std::make_unique<XDragTargetRegistration>(XDragTargetRegistration{window, callback, context}));
    return all.back().get();
}

// Frees the registration, so the pointer must not be used afterwards. A pointer that is not in the
// list, null included, removes nothing.
void XUnregisterDragTarget(XDragTargetRegistration* registration) {
    std::erase_if(Registrations(), [registration](const auto& r) { return r.get() == registration; });
}

int32_t XSendDragToWindow(HWND window, int32_t kind, void* dataObject, DWORD keyState, DWORD* effect) {
    // Cleared first, so a callback that does not set it, or a window without one, reports no
    // action.
    if (effect) *effect = 0;
    // The callback's answer is returned at once and the loop does not go on, so a callback may
    // register or unregister targets without upsetting the iteration.
    for (const auto& r : Registrations())
        if (r->window == window && IsWindow(window))
            return r->callback(kind, dataObject, r->context, keyState, effect);
    return 0;
}
