#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "platkit/XFileDialog.h"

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
/// The save dialog of Save a Copy (its kind, which gives its own items), its
/// kind list and its two boxes.
constexpr int kSaveCopyDialog = 24011;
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

/// The save dialog of Save a Copy As: the platform's save dialog proposing a
/// name beside the original, with the kind list and the two boxes of what
/// follows the copy. Moving the kind list onto the clone or off it renames a
/// proposal the user has not edited. What it chose is remembered for the run
/// (GetSaveCopyMemory): the kind, the boxes, the names.
class CSaveACopyDlg : public XFileDialog {
public:
    static constexpr UINT kChildTemplate = 24010;
    static constexpr uint32_t kDatabaseFilterList = 4;
    /// The string-table texts of the kinds, in kind order.
    static constexpr uint32_t kFirstKindText = 2014;

    /// `folder` is where the dialog opens, and takes back the chosen file.
    CSaveACopyDlg(const Quarn::unistring& title, const Quarn::unistring& proposedName,
                  Quarn::UniversalPath& folder);

    int DoModal() override;
    /// The kind selected, 0 to 3.
    int32_t GetKind() const { return mKindPosition - 1; }

protected:
    BOOL PreSetTemplate(UINT& templateId, uint32_t& openFlags) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// A proposal accepted as it was first shown (the desktop's chooser keeps
    /// showing it) while the kind list renamed it is the renamed one.
    Quarn::UniversalPath AdjustChosenPath(const Quarn::UniversalPath& path) override;

private:
    void OnKindChanged();

    XNSFReply mOwnReply;
    Quarn::UniversalPath& mFolder;
    Quarn::unistring mFirstProposal;
    /// The kind selected, as its position + 1 (0 before the list is filled).
    int32_t mKindPosition{0};
};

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
