#pragma once

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <deque>
#include <optional>
#include <vector>

/// One file to open.
struct OpenRequest {
    Quarn::UniversalPath path;
    Quarn::QuadChar fileType;
    Quarn::unistring account;
    Quarn::unistring password;
};

/// What to do with files that need new files (older formats): none made, or made
/// in a folder.
struct BatchConversionChoice {
    bool createNoNewFiles{false};
    Quarn::UniversalPath folder;
};

/// The open batches of the application object, one level per running batch. A
/// batch that is being worked may see another batch begin and end inside it (its
/// opens show alerts and pump messages), so levels never move while they live.
struct OpenBatchStacks {
    struct Level {
        /// None until asked; an empty choice after the user cancelled.
        std::optional<std::optional<BatchConversionChoice>> choice;
        std::vector<OpenRequest> conversionList;
        std::vector<OpenRequest> openList;
        bool cancelled{false};
    };
    std::deque<Level> levels;
};

void BeginOpenBatch();
/// Files the path into the running batch; false tells the caller to stop adding.
bool AddFileToOpenBatch(const Quarn::UniversalPath& path, Quarn::QuadChar fileType, int remaining,
                        const Quarn::unistring& account, const Quarn::unistring& password);
/// Files a path that came from outside the program (the command line, a drop):
/// a path that names nothing here is refused with the file error 802 (file not
/// found), reported as the batch reports any file's error. False tells the caller
/// to stop adding.
bool AddOutsidePathToOpenBatch(const Quarn::UniversalPath& path, int remaining);
/// Adds every file of a folder.
bool OpenFolderInBatch(const Quarn::UniversalPath& folder, int remaining);
/// Works the running batch's lists and ends it; `opened` tells whether any file opened.
void EndOpenBatch(bool* opened);
/// The choice of the running batch, asking the user the first time.
const BatchConversionChoice* GetBatchConversionChoice(const Quarn::UniversalPath& path);
bool IsBatchConversionChosen();
/// Reports a file's error; whether to go on with the batch.
bool HandleBatchFileError(const Quarn::DBError& error, int remaining, const Quarn::UniversalPath& path);
/// Converts one older file into a new file.
Quarn::DBError ConvertFile(Quarn::DBError& error, const Quarn::UniversalPath& oldPath,
                           Quarn::UniversalPath& newPath, bool withOption);
