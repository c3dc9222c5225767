/*
 * Walks a script's steps once, recursing into an If, Loop or Else, and writes the jump links into
 * the steps as it goes. A forward jump's destination is unknown when its step is met, so step
 * indexes wait on two stacks, one for If clauses and one for loops, until the closing step fills
 * them in. The first error ends the whole walk; links written before it stay in the steps.
 */
#include "scripting/ScriptBlockCheck.h"

namespace {

namespace ID = Quarn::ScriptStepID;

// Each block pushes this on its stack before anything of its own.
constexpr int32_t kMarker = -1;

class BlockWalk {
public:
    explicit BlockWalk(std::vector<Quarn::ScriptStep>& steps) : mSteps(steps) {}

    int32_t Error() const { return mError; }

    // Walks the steps from `position` until the block `opener` (-1: the whole
    // script) closes; `loop` is the innermost Loop around them (-1: none).
    void Walk(size_t& position, int32_t opener, int32_t loop) {
        while (position < mSteps.size() && mError == 0) {
            const auto index = static_cast<int32_t>(position++);
            Quarn::ScriptStep& step = mSteps[size_t(index)];
            // A disabled step still counts in the indexes but opens and closes nothing: if only
            // the If is disabled, its End If closes an enclosing If or is misplaced.
            if (!step.IsEnabled()) continue;
            const int16_t id = step.GetStepID();
            switch (id) {
            case ID::kIf:
                mClauses.push_back(kMarker);
                Walk(position, index, loop);
                continue;
            case ID::kLoop:
                mLoops.push_back(kMarker);
                // Provisional: CloseLoop replaces it with the End Loop's index.
                step.SetBranchTarget(uint16_t(index));
                Walk(position, index, index);
                continue;
            case ID::kGoToRecord:
            case ID::kGoToPortalRow:
                // Outside a loop the parameter is -1; inside one the step waits on mLoops for the
                // End Loop's index.
                if (loop == kMarker)
                    step.SetBlockParameter(-1);
                else
                    mLoops.push_back(index);
                continue;
            case ID::kElse:
            case ID::kEndIf:
            case ID::kExitLoopIf:
            case ID::kEndLoop:
            case ID::kElseIf:
                break;
            default:
                continue;
            }
            if (opener == kMarker) {
                mError = kMisplacedBlockStep;
                return;
            }
            if (Closes(StepID(opener), id, index, opener, position, loop)) return;
        }
        // A closed block has returned above, so the steps ran out here. An error set by an inner
        // walk is kept.
        if (mError == 0 && opener != kMarker) mError = kBlockLeftOpen;
    }

private:
    int16_t StepID(int32_t index) const { return mSteps[size_t(index)].GetStepID(); }

    // One block step inside the block `opener` of kind `kind`; true when it
    // closed that block.
    bool Closes(int16_t kind, int16_t id, int32_t index, int32_t opener, size_t& position, int32_t loop) {
        if (id == ID::kExitLoopIf) {
            // `loop` is passed down through Ifs, so an Exit Loop If may stand in an If as long as
            // a Loop surrounds it.
            if (loop == kMarker)
                mError = kMisplacedBlockStep;
            else
                mLoops.push_back(index);
            return false;
        }
        if (kind == ID::kLoop) {
            if (id != ID::kEndLoop) {
                mError = kMisplacedBlockStep;
                return false;
            }
            CloseLoop(index, opener);
            return true;
        }
        if (id == ID::kEndLoop || (kind == ID::kElse && (id == ID::kElse || id == ID::kElseIf))) {
            mError = kMisplacedBlockStep;
            return false;
        }
        if (id == ID::kEndIf) {
            CloseIf(index, opener);
            return true;
        }
        // An Else If or Else of the If `opener`: the clause before it goes on here.
        LinkPreviousClause(index, opener);
        mClauses.push_back(index);
        if (id == ID::kElse) {
            // With the Else as opener, a second Else or an Else If is refused. The End If that
            // ends this walk has closed the whole chain, so true ends the If's walk as well.
            Walk(position, index, loop);
            return mError == 0;
        }
        return false;
    }

    void LinkPreviousClause(int32_t index, int32_t opener) {
        // A marker on top means no clause has followed the If yet, so the If itself is linked.
        const int32_t previous = mClauses.back() == kMarker ? opener : mClauses.back();
        mSteps[size_t(previous)].SetBranchTarget(uint16_t(index));
    }

    void CloseIf(int32_t endIf, int32_t opener) {
        // With If 0, Else If 1, Else 2 and End If 3, the targets become 1, 2 and 3, and the Else
        // If's parameter becomes 3.
        LinkPreviousClause(endIf, opener);
        while (mClauses.back() != kMarker) {
            Quarn::ScriptStep& clause = mSteps[size_t(mClauses.back())];
            if (clause.GetStepID() == ID::kElseIf) clause.SetBlockParameter(endIf);
            mClauses.pop_back();
        }
        mClauses.pop_back();
    }

    void CloseLoop(int32_t endLoop, int32_t loopStep) {
        mSteps[size_t(endLoop)].SetBranchTarget(uint16_t(loopStep));
        mSteps[size_t(loopStep)].SetBranchTarget(uint16_t(endLoop));
        // Stopping at this loop's own marker leaves the steps of an outer loop waiting for their
        // End Loop.
        while (mLoops.back() != kMarker) {
            Quarn::ScriptStep& inner = mSteps[size_t(mLoops.back())];
            if (inner.GetStepID() == ID::kExitLoopIf)
                inner.SetBranchTarget(uint16_t(endLoop));
            else
                inner.SetBlockParameter(endLoop);
            mLoops.pop_back();
        }
        mLoops.pop_back();
    }

    std::vector<Quarn::ScriptStep>& mSteps;
    std::vector<int32_t> mClauses;
    std::vector<int32_t> mLoops;
    int32_t mError{0};
};

} // namespace

Quarn::DBError CheckScriptBlocksAt(std::vector<Quarn::ScriptStep>& steps, size_t& position) {
    BlockWalk walk(steps);
    // With no block open at the start, only an error or the end of the steps stops this walk.
    walk.Walk(position, kMarker, kMarker);
    return Quarn::DBError(walk.Error());
}

Quarn::DBError ValidateScriptBlocks(std::vector<Quarn::ScriptStep>& steps) {
    size_t position = 0;
    return CheckScriptBlocksAt(steps, position);
}
