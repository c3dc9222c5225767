#pragma once

#include <string>
#include <sys/types.h>

namespace Quarn {

/// A new file written beside its target and renamed over it only once whole,
/// so that a failed or stopped write leaves the target as it was. The file is
/// made by mkstemp in the target's folder: its name cannot be foreseen, it is
/// made new (never a file or link someone placed there) and only its owner
/// may read it until it takes the target's place. Until committed it is
/// removed when abandoned or destroyed.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    /// Makes the new file beside `target`; 0, or the errno of the failure.
    int Begin(const std::string& target);
    bool IsBegun() const { return mDescriptor >= 0; }
    /// The open file, for writing.
    int GetDescriptor() const { return mDescriptor; }
    /// A name that reaches this very file through its descriptor, for a
    /// library that will only open a file by name: no one can put another
    /// file under it.
    std::string GetOpenFileName() const;
    const std::string& GetTarget() const { return mTarget; }
    /// For a writer that makes its file itself and refuses a name that is
    /// taken: the new file goes, its unforeseeable name stays for the writer,
    /// and Commit renames what the writer made there.
    const std::string& ReleaseForExclusiveWriter();

    /// Makes what was written durable, gives it `mode` and renames it over
    /// the target; 0, or the errno of the failure (the target is then as it
    /// was and the new file gone).
    int Commit(mode_t mode);
    /// The mode a replacement of the target gets: the target's own, or that of
    /// any new file of the user's.
    mode_t TargetMode() const;
    /// Removes the new file; the target stays as it was.
    void Abandon();

private:
    std::string mTarget;
    std::string mTemporary;
    int mDescriptor{-1};
};

} // namespace Quarn
