#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBFileConverter.h"

/// Asks where the converted copy of an older file goes; with a folder it does
/// not ask and uses that folder. False when the user cancels.
bool AskConvertedFileName(const Quarn::UniversalPath& oldPath, Quarn::UniversalPath& newPath,
                          const Quarn::UniversalPath* folder);

/// The program's file converter: the engine's conversion with the program's
/// task handler and log.
class OVFileConverter : public Quarn::DBFileConverter {
public:
    OVFileConverter(const Quarn::UniversalPath& oldPath, const Quarn::UniversalPath& newPath,
                    const Quarn::UniversalPath& logPath, uint32_t options,
                    const Quarn::UniversalPath& folder);

    const Quarn::UniversalPath& GetFolder() const { return mFolder; }

private:
    Quarn::UniversalPath mFolder;
};
