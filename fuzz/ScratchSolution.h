#pragma once

// A file of the engine's own for the targets that read stored records: one
// table with its occurrence, a form layout with a theme and a script of a few
// steps. The file lives in a temporary folder for the life of the process;
// a target writes its input in place of a stored record and reads it back.

#include "dbcore/KTKey.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "testing/TemporaryFolder.h"

#include <string>
#include <string_view>

namespace Fuzz {

struct ScratchSolution {
    Testing::TemporaryFolder folder;
    Quarn::OVSession session;
    Quarn::RefCountedObjPtr<Quarn::OVFileUser> fileUser;
    Quarn::KTSerialKey<9> table, occurrence, field, layout, script;

    /// Builds the file; a failure ends the process, since no input can be read without it.
    ScratchSolution();

    /// The path from the root to a node of the layout's or the script's member.
    Quarn::KTKey<255> LayoutPath(const Quarn::KTAbstractKey& below);
    Quarn::KTKey<255> ScriptPath(const Quarn::KTAbstractKey& below);
    /// Stores the bytes at the node (from the root), or removes the node.
    void Put(const Quarn::KTAbstractKey& path, std::string_view bytes);
    void Remove(const Quarn::KTAbstractKey& path);
    std::string Get(const Quarn::KTAbstractKey& path);
};

} // namespace Fuzz
