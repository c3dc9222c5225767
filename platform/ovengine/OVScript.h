#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/ScriptStep.h"

#include <vector>

namespace Quarn {

class OVScriptCatalog;

/// A script of a file: its steps in order, each with its text (a calculation
/// or a literal, as the step reads it). Lives in the script catalog (root
/// KScriptDefs); the member holds besides the catalog's entries KList with
/// KSerNum (the step count) and, for step n (KTInt32Key n, from 1), its record
/// at KType and its text at KFormula. Like OVLayout, the object is a working
/// copy: Open reads it, Commit writes it back in one transaction.
class OVScript : public DBCatalogMember {
public:
    struct Step {
        ScriptStep step;
        unistring text;
    };

    OVScript(OVScriptCatalog& catalog, const KTAbstractKey& key);
    explicit OVScript(OVScriptCatalog& catalog) : OVScript(catalog, KUnknown) {}

    /// Adds a script without steps to the end of the catalog's orders and
    /// leaves it open until Commit (or Abort, which removes it again).
    DBError Create(const unistring& name);
    /// kDataMissing when the member is not there, kFileDamaged when its steps
    /// cannot be read.
    DBError Open();
    /// kInvalidRequest when not open; a failure writes nothing.
    DBError Commit();

    size_t GetStepCount() const { return mSteps.size(); }
    const Step* GetStep(size_t index) const { return index < mSteps.size() ? &mSteps[index] : nullptr; }
    void AddStep(int16_t stepId, const unistring& text = {});
    void RemoveAllSteps() { mSteps.clear(); }

private:
    DBError Read(KTPosition& member);
    DBError Write(KTPosition& member) const;

    std::vector<Step> mSteps;
};

/// The scripts of a file, in the order of the Scripts menu.
class OVScriptCatalog : public DBCatalog {
public:
    explicit OVScriptCatalog(KTFile& file) : DBCatalog(file, KScriptDefs) {}

    std::unique_ptr<DBMemberIterator> MakeScriptIterator(int32_t ordering) { return MakeIterator(ordering); }
};

} // namespace Quarn
