// The stored steps of a script: each step's record, its text and its options,
// read as opening a script reads them, then walked for its blocks as running
// it does. The input holds the records of up to eight steps in turn (record,
// text, options), separated by "|~|"; an empty piece leaves its node out.
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "ScratchSolution.h"

#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/OVScript.h"

#include <string>
#include <vector>

using namespace Quarn;

namespace {

Fuzz::ScratchSolution* gFile = nullptr;
constexpr size_t kMaxSteps = 8;

KTKey<255> StepNode(size_t number, const KTAbstractKey& field) {
    KTKey<255> node = gFile->ScriptPath(KList);
    node.Append(KTInt32Key(static_cast<uint32_t>(number)));
    node.Append(field);
    return node;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static Fuzz::ScratchSolution file;
    gFile = &file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> pieces = Fuzz::Split(Fuzz::AsText(data, size), "|~|", 3 * kMaxSteps);
    const size_t steps = (pieces.size() + 2) / 3;
    const KTKey<255> list = gFile->ScriptPath(KList);
    gFile->Remove(list);
    const std::string count{char(0), char(0), char(0), char(steps)};
    KTKey<255> countNode = list;
    countNode.Append(KSerNum);
    gFile->Put(countNode, count);
    const KTAbstractKey* fields[] = {&KType, &KFormula, &KProfile};
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!pieces[i].empty()) gFile->Put(StepNode(i / 3 + 1, *fields[i % 3]), pieces[i]);

    OVScript script(gFile->fileUser->GetScriptCatalog(), gFile->script);
    if (script.Open().IsError()) {
        if (script.GetStepCount() != 0) Fuzz::Fail("a damaged script left steps behind");
        return 0;
    }
    if (script.GetStepCount() != steps) Fuzz::Fail("steps lost or made up");
    for (size_t i = 0; i < script.GetStepCount(); ++i) {
        for (size_t to : {script.FindLoopEnd(i), script.FindNextClause(i), script.FindEndIf(i),
                          script.FindLoopStart(i)})
            if (to != OVScript::kNoStep && to >= script.GetStepCount()) Fuzz::Fail("a block reaches past the steps");
        const OVScript::Step* step = script.GetStep(i);
        for (int32_t index = -1; index < 4; ++index)
            (void)step->GetCalculation(index);
    }
    return 0;
}
