#pragma once

#include "basekit/Coord.h"
#include "viewkit/IImage.h"
#include "win/WinUser.h"

#include <cstdint>
#include <string>
#include <vector>

#include "win/WinDisplay.h"

class XDragRef;

/// Another program's drag as the desktop hands it over: its data under MIME
/// types ("text/uri-list", "text/plain;charset=utf-8", "image/png",
/// "image/jpeg"). It is the data object the drop target's callback gets.
struct XDesktopDragData {
    std::vector<Win::DragOffer> offers;
};

/// Supplies a promised flavour of a drag item when a drop target asks for its
/// data: the flavour's four-character type, the reference constant given with
/// the procedure, the item's reference number and the drag. It hands the data
/// over with XDrag::SetDragItemFlavorData and answers 0, or answers an error
/// (XDrag::kBadDragFlavor: nothing for that flavour).
using XDragSendProc = int32_t (*)(uint32_t flavor, void* refCon, uint32_t item, XDragRef* drag);

/// A drag as the platform knows it: its items and their flavours, where the
/// mouse is (in the target's coordinates, as the target last told it), the drag
/// modifiers (Shift 0x200, Control 0x100, Alt 0x800) and the action the target
/// offers. The items and the send procedure are reached through XDrag.
class XDragRef {
public:
    // Drag actions.
    static constexpr uint32_t kCopy = 0x1;
    static constexpr uint32_t kAlias = 0x2;
    static constexpr uint32_t kMove = 0x10;
    // Drag modifiers.
    static constexpr uint32_t kControlModifier = 0x100;
    static constexpr uint32_t kShiftModifier = 0x200;
    static constexpr uint32_t kAltModifier = 0x800;

    XDragRef(HWND window, void* dataObject) : mWindow(window), mDataObject(dataObject) {}

    HWND GetWindow() const { return mWindow; }
    /// The dropped data (the system's data object); none for a drag of this program.
    void* GetDataObject() const { return mDataObject; }
    void SetMouseLocation(Quarn::CoordPoint location) { mMouseLocation = location; }
    Quarn::CoordPoint GetMouseLocation() const { return mMouseLocation; }
    void SetDragModifiers(uint32_t modifiers) { mModifiers = modifiers; }
    uint32_t GetDragModifiers() const { return mModifiers; }
    void SetDragAction(uint32_t action) { mAction = action; }
    uint32_t GetDragAction() const { return mAction; }
    /// Where the drag began, as its sender gave it to TrackDrag.
    Quarn::CoordPoint GetDragOrigin() const { return mOrigin; }
    /// The picture that follows the mouse, its top left `offset` pixels from
    /// the pointer; none for a drag without one.
    void SetDragImage(IImage::Ptr image, Quarn::CoordPoint offset) {
        mImage = std::move(image);
        mImageOffset = offset;
    }
    const IImage* GetDragImage() const { return mImage.get(); }
    Quarn::CoordPoint GetDragImageOffset() const { return mImageOffset; }

private:
    friend class XDrag;
    struct Flavor {
        uint32_t type{0};
        uint32_t flags{0};
        /// False while the data is promised: the send procedure supplies it.
        bool hasData{false};
        std::vector<uint8_t> data;
    };
    struct Item {
        uint32_t reference{0};
        std::vector<Flavor> flavors;
        /// Where the sender shows the item at the drag's start (its top-level
        /// view's coordinates), and where the target last said it would land.
        bool hasBounds{false};
        Quarn::CoordRect bounds;
        Quarn::CoordRect dropBounds;
    };

    HWND mWindow{nullptr};
    void* mDataObject{nullptr};
    Quarn::CoordPoint mMouseLocation;
    uint32_t mModifiers{0};
    uint32_t mAction{0};
    Quarn::CoordPoint mOrigin;
    IImage::Ptr mImage;
    Quarn::CoordPoint mImageOffset;
    std::vector<Item> mItems;
    XDragSendProc mSendProc{nullptr};
    void* mSendRefCon{nullptr};
};

/// The platform's drags: making one, its items and flavours, and tracking it
/// from the sender's window to a drop target of this program.
class XDrag {
public:
    // Results.
    static constexpr int32_t kParamError = -50;
    static constexpr int32_t kUserCanceled = -128;
    static constexpr int32_t kBadDragRef = -1850;
    static constexpr int32_t kBadDragItem = -1851;
    static constexpr int32_t kBadDragFlavor = -1852;
    static constexpr int32_t kDuplicateFlavor = -1853;
    static constexpr int32_t kCantGetFlavor = -1854;
    static constexpr int32_t kDragNotAccepted = -1857;
    /// Flavour flag: the data is still to come from the send procedure.
    static constexpr uint32_t kFlavorDataPromised = 0x200;

    /// Makes a drag for the window; 0 on success.
    static int32_t NewDrag(HWND window, XDragRef** drag);
    /// A drag for data dropped from outside: `dataObject` is the desktop's
    /// XDesktopDragData (none: a drag without items). Its offers become
    /// flavours: each local file of a "text/uri-list" an item of its own with
    /// the file's path (kType_HDrop), other addresses skipped, never fetched;
    /// without files, a UTF-8 text becomes item 1's kType_utxt and a PNG or
    /// JPEG picture its kType_PNG or kType_JPEG.
    static XDragRef* NewDragForDataObject(HWND window, void* dataObject);
    /// The local path a "file:" address names, percent escapes decoded; empty
    /// for another scheme, another host, a broken escape or a NUL.
    static std::string LocalPathOfFileAddress(const std::string& address);
    /// A path as the file manager offers it in kType_HDrop: a DROPFILES block
    /// of wide characters.
    static std::vector<uint8_t> MakeFileDropBlock(const std::string& path);
    static void DisposeDrag(XDragRef* drag);

    // Items and flavours. An item is named by the reference number its sender
    // gives it; adding a flavour to a new number adds an item. Indexes count
    // items from 1 in the order they were added.
    /// Without data (`data` none) the flavour is promised: the send procedure
    /// supplies it when a target asks. A second flavour of a type is refused.
    static int32_t AddDragItemFlavor(XDragRef* drag, uint32_t item, uint32_t type, const void* data,
                                     int32_t size, uint32_t flags);
    /// Writes the bytes at `offset` of the flavour's data, which grows to hold them.
    static int32_t SetDragItemFlavorData(XDragRef* drag, uint32_t item, uint32_t type, const void* data,
                                         int32_t size, uint32_t offset);
    static int32_t CountDragItems(XDragRef* drag, uint16_t* count);
    static int32_t GetDragItemReferenceNumber(XDragRef* drag, uint16_t index, uint32_t* item);
    static int32_t GetFlavorFlags(XDragRef* drag, uint32_t item, uint32_t type, uint32_t* flags);
    /// Asks the send procedure for promised data first.
    static int32_t GetFlavorDataSize(XDragRef* drag, uint32_t item, uint32_t type, int32_t* size);
    /// Copies at most `*size` bytes from `offset` on into `buffer` and sets
    /// `*size` to the number copied. Asks the send procedure for promised data first.
    static int32_t GetFlavorData(XDragRef* drag, uint32_t item, uint32_t type, void* buffer, int32_t* size,
                                 uint32_t offset);
    static int32_t SetDragSendProc(XDragRef* drag, XDragSendProc proc, void* refCon);
    /// The item's rectangle as its sender shows it when the drag starts, in
    /// the coordinates the drag's origin is given in.
    static int32_t SetDragItemBounds(XDragRef* drag, uint32_t item, const Quarn::CoordRect& bounds);
    /// The item's rectangle where the mouse is now: its bounds moved by the
    /// mouse's way from the drag's origin. kBadDragItem for an item without bounds.
    static int32_t GetDragItemBounds(XDragRef* drag, uint32_t item, Quarn::CoordRect* bounds);
    /// Where the target would put the item, in the target's coordinates.
    static int32_t SetDragItemDropBounds(XDragRef* drag, uint32_t item, const Quarn::CoordRect& bounds);
    static int32_t GetDragItemDropBounds(XDragRef* drag, uint32_t item, Quarn::CoordRect* bounds);

    /// Runs the drag from the sender's window until the user lets go: the
    /// mouse's moves and its release, taken from the message queue, reach the
    /// drop targets of the windows under the mouse as enter, over, leave and
    /// drop; other messages, view messages and view timers are delivered as
    /// the program's loop does, and typed keys are dropped. `start` is where the drag
    /// began in the sender's view and becomes the drag's origin; `mainFrame`
    /// would own the picture that follows the mouse (the drag's image), which
    /// nothing shows here. On a desktop, a drag that goes out over another
    /// program's window is handed to the desktop with the pictures and sounds
    /// it carries (their MIME types, and a copy as a file), and ends there.
    /// 0 when a target took the drop; kDragNotAccepted when the release fell
    /// where no target took it; kUserCanceled for Escape, for the program's
    /// end, and, headless, when the scripted user will do nothing more (no
    /// input waits), since then the button is never released.
    static int32_t TrackDrag(XDragRef* drag, HWND mainFrame, HWND window, Quarn::CoordPoint start);

    /// The drag this program started and is tracking; none.
    static XDragRef* GetTrackedInternalDrag() { return sTracked; }
    /// The drag the platform's drag calls refer to.
    static XDragRef* GetCurrentDrag() { return sCurrent; }
    static void SetCurrentDrag(XDragRef* drag) { sCurrent = drag; }

private:
    /// What of the drag's first item other programs understand, by MIME type,
    /// and a copy of the first as a file; false when there is nothing.
    static bool TakeDesktopOffers(XDragRef* drag, std::vector<Win::DragOffer>& offers, std::string& file);
    static XDragRef::Item* FindItem(XDragRef* drag, uint32_t item);
    static XDragRef::Flavor* FindFlavor(XDragRef::Item& item, uint32_t type);
    /// The flavour with its data, asking the send procedure for promised data.
    static int32_t FindFlavorData(XDragRef* drag, uint32_t item, uint32_t type, XDragRef::Flavor** flavor);

    static inline XDragRef* sTracked{nullptr};
    static inline XDragRef* sCurrent{nullptr};
};

/// What the system tells a drop target, in the callback's `kind`.
enum XDragTargetMessage : int32_t {
    kXDragEnter = 0,
    kXDragOver = 1,
    kXDragLeave = 2,
    kXDrop = 3,
};
/// The callback of a drop target: the message, the data object, the context
/// given at registration, the key state (MK_ bits) and the drop effect to
/// report. It answers 1 when it took the message, else 0.
using XDragTargetCallback = int32_t (*)(int32_t kind, void* dataObject, void* context, DWORD keyState,
                                        DWORD* effect);
struct XDragTargetRegistration;

/// Registers the window as a drop target; none when the window is dead or
/// already registered.
XDragTargetRegistration* XRegisterDragTarget(HWND window, XDragTargetCallback callback, void* context);
void XUnregisterDragTarget(XDragTargetRegistration* registration);
/// What the system's drag does at a window: calls its registered callback.
/// 0 and effect 0 for a window without a registration.
int32_t XSendDragToWindow(HWND window, int32_t kind, void* dataObject, DWORD keyState, DWORD* effect);
