#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <functional>

namespace Quarn {
class DBFileUser;
}

/// The kinds of copy Save a Copy writes, in the order of the dialog's kind
/// list: the file as it is; compacted (without its free room); a clone, with
/// every definition and no record; self-contained, with the container fields
/// stored outside the file turned into embedded ones.
enum : int32_t { kCopyAsIs = 0, kCopyCompacted = 1, kCopyClone = 2, kCopySelfContained = 3 };
/// What SaveCopyOfFile does: write the copy; ask first where it goes and of
/// what kind; then open it, and mail it. When the dialog is shown and
/// confirmed, its two boxes decide the last two.
enum : uint32_t {
    kSaveCopyPerform = 0x1,
    kSaveCopyAsk = 0x2,
    kSaveCopyOpenAfterwards = 0x10,
    kSaveCopyMailAfterwards = 0x20,
};
/// The save dialog of Save a Copy, its kind list and its two boxes.
constexpr int kSaveCopyDialog = 136;
constexpr int kSaveCopyKindList = 1138;
constexpr int kSaveCopyOpenBox = 1054;
constexpr int kSaveCopyMailBox = 1055;

/// What the dialog remembers for the whole run: the kind last chosen, its two
/// boxes, the file the proposal was made from and the name last proposed.
struct SaveCopyMemory {
    int32_t lastCopyKind{0};
    bool openAfterwards{false};
    bool mailAfterwards{false};
    Quarn::UniversalPath copyBasePath;
    Quarn::unistring lastProposedName;
};
SaveCopyMemory& GetSaveCopyMemory();

/// The kind list moved from `previous` to `kind`: a proposal the user has not
/// edited (it still reads `memory.lastProposedName`) is named again from
/// `memory.copyBasePath`, with the clone's suffix when the list moved onto the
/// clone and the copy's when it moved off it. True when it was renamed.
bool RenameCopyProposal(int32_t previous, int32_t kind, Quarn::unistring& name, SaveCopyMemory& memory);

/// What the program does with a copy written, when asked: mail it (the mail
/// client's dialog with the copy attached) and open it. The subsystem that
/// mails and opens installs them; without them nothing more happens.
struct SaveCopyFollowUp {
    std::function<Quarn::DBError(const Quarn::UniversalPath&)> mail;
    std::function<Quarn::DBError(const Quarn::UniversalPath&)> open;
};
void SetSaveCopyFollowUp(SaveCopyFollowUp followUp);
/// The destination has less free room than the copy needs.
constexpr int32_t kNotEnoughRoomForCopy = 809;

/// Writes a copy of the user's file; with kSaveCopyPerform the file's windows
/// first commit the records they are editing, a failure ending it. With kSaveCopyAsk the save dialog asks for
/// the copy's path, starting beside `path` under "<name> Copy" ("<name> Clone"
/// for a clone), and for its kind, starting at `kind`; a cancel gives
/// kUserCancel. `path` and `kind` take back what was used. The copy is written
/// whole or not at all, never over the open file itself (kFileExists), and a
/// kind outside the four is refused (kInvalidRequest) with nothing written.
Quarn::DBError SaveCopyOfFile(Quarn::DBFileUser& fileUser, Quarn::UniversalPath& path, int32_t& kind, uint32_t flags);

/// Whether the destination's volume has room for the file and `extra` bytes
/// more; when it has not, CheckFreeSpace decides.
Quarn::DBError CheckFreeSpaceForCopy(Quarn::DBFileUser& fileUser, const Quarn::UniversalPath& destination,
                                     int64_t extra);
/// With `needed` bytes more than `available`, asks whether to go on anyway:
/// kUserCancel unless the user goes on (0).
/// While a script runs that captures its errors, nothing is asked: 809.
Quarn::DBError CheckFreeSpace(uint64_t available, uint64_t needed, bool errorsCaptured = false);

/// Turns every container field of the file stored outside it into an embedded
/// one whose data is still to be brought in (the transfer mark set).
Quarn::DBError MarkContainerFieldsEmbedded(Quarn::DBFileUser& fileUser);
