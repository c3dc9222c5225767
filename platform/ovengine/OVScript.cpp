#include "ovengine/OVScript.h"

#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/NodeRecord.h"

namespace Quarn {

namespace {

constexpr uint8_t kStepRecordVersion = 1;

KTKey<255> StepEntry(size_t number, const KTAbstractKey& field) {
    KTKey<255> entry(KTInt32Key(static_cast<uint32_t>(number)));
    entry.Append(field);
    return entry;
}

} // namespace

OVScript::OVScript(OVScriptCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

void OVScript::AddStep(int16_t stepId, const unistring& text) {
    mSteps.push_back({ScriptStep(stepId), text});
}

DBError OVScript::Create(const unistring& name) {
    DBError error = DBCatalogMember::Create(name);
    if (!error.IsError()) mSteps.clear();
    return error;
}

DBError OVScript::Open() {
    return OpenMemberAndRead(*this, [this](KTPosition& member) { return Read(member); });
}

DBError OVScript::Read(KTPosition& member) {
    mSteps.clear();
    KTPosition steps;
    if (steps.SetAnchor(member, KList).IsError()) return DBError();
    int32_t count = 0;
    steps.GetSwapped(KSerNum, count);
    for (int32_t n = 1; n <= count; ++n) {
        NodeRecordReader reader;
        if (!reader.ReadFrom(steps, StepEntry(n, KType))) return DBError(DBError::kFileDamaged);
        uint8_t version = 0;
        int16_t id = 0;
        uint16_t value = 0;
        uint32_t flags = 0;
        KTKey<13> target;
        KTKey<5> data;
        reader.Stream().Get(version);
        reader.Stream().Get(id);
        reader.Stream().Get(value);
        reader.Stream().Get(flags);
        reader.GetKey(target);
        reader.GetKey(data);
        if (!reader.IsGood() || version != kStepRecordVersion) return DBError(DBError::kFileDamaged);
        Step step{ScriptStep(id), {}};
        step.step.SetStepValue(value);
        step.step.SetFlags(flags);
        step.step.SetKey(target);
        step.step.SetDataKey(data);
        step.step.SetDirty(false);
        NodeRecordReader text;
        if (text.ReadFrom(steps, StepEntry(n, KFormula)) && text.Stream().Get(step.text).fail())
            return DBError(DBError::kFileDamaged);
        mSteps.push_back(std::move(step));
    }
    return DBError();
}

DBError OVScript::Commit() {
    DBError error = CommitMemberWithWrite(*this, [this](KTPosition& member) { return Write(member); });
    if (error.IsError()) return error;
    for (auto& step : mSteps)
        step.step.SetDirty(false);
    return error;
}

DBError OVScript::Write(KTPosition& member) const {
    member.Delete(KList);
    KTPosition steps;
    DBError error = steps.PutAnchor(member, KList);
    if (!error.IsError()) error = steps.PutSwapped(KSerNum, static_cast<int32_t>(mSteps.size()));
    for (size_t i = 0; i < mSteps.size() && !error.IsError(); ++i) {
        const ScriptStep& step = mSteps[i].step;
        NodeRecordWriter record;
        record.Stream().Put(kStepRecordVersion);
        record.Stream().Put(step.GetStepID());
        record.Stream().Put(step.GetStepValue());
        record.Stream().Put(step.GetFlags());
        record.PutKey(step.GetKey());
        record.PutKey(step.GetDataKey());
        error = record.PutAt(steps, StepEntry(i + 1, KType));
        if (error.IsError() || mSteps[i].text.empty()) continue;
        NodeRecordWriter text;
        text.Stream().Put(mSteps[i].text);
        error = text.PutAt(steps, StepEntry(i + 1, KFormula));
    }
    return error;
}

} // namespace Quarn
