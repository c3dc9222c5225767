/*
 * Holds a script as an ordered list of steps and stores each step as up to three numbered entries:
 * a fixed record, a text and an options record. Open fills the list through Read, and Commit sends
 * it back through Write, which replaces the stored list as a whole. Reading and writing must agree
 * field by field, since the records carry no field names. For running a script, the Find methods
 * answer where a block step leads, from links that GetLinks works out on the first question and
 * keeps. Whatever changes the steps drops those links, so the next question works them out afresh.
 */
#include "ovengine/OVScript.h"

#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/NodeRecord.h"

namespace Quarn {

namespace {

// Read accepts exactly this number, so raising it makes the step records already stored count as
// damaged unless Read learns to take both.
constexpr uint8_t kStepRecordVersion = 1;

// Block steps, as the links below pair them.
constexpr int16_t kIfStep = 68;
constexpr int16_t kElseStep = 69;
constexpr int16_t kEndIfStep = 70;
constexpr int16_t kLoopStep = 71;
constexpr int16_t kEndLoopStep = 73;
constexpr int16_t kElseIfStep = 125;

// Version 2 added the named files, the small values and the print options
// after the sort order, version 3 the further fields; older records still read.
constexpr uint8_t kOptionsRecordVersion = 3;

// The alias key goes first and the field key second. GetFieldRef takes them in the same order, and
// swapping them in one place only would exchange the two keys without any error.
void PutFieldRef(NodeRecordWriter& record, const ScriptStepOptions::FieldRef& field) {
    record.PutKey(field.tableAliasKey);
    record.PutKey(field.fieldKey);
}

void GetFieldRef(NodeRecordReader& reader, ScriptStepOptions::FieldRef& field) {
    reader.GetKey(field.tableAliasKey);
    reader.GetKey(field.fieldKey);
}

// Writes the newest layout whatever version the options were read from. The order of the Puts is
// the format: GetOptions takes the values in the same order, so a new value belongs at the end,
// under a higher version number.
void PutOptions(NodeRecordWriter& record, const ScriptStepOptions& options) {
    SwapOStream& out = record.Stream();
    out.Put(kOptionsRecordVersion);
    out.Put(static_cast<uint32_t>(options.calcs.size()));
    for (const unistring& calc : options.calcs)
        out.Put(calc);
    out.Put(options.name);
    PutFieldRef(record, options.field);
    out.Put(static_cast<uint32_t>(options.requests.size()));
    for (const ScriptStepOptions::Request& request : options.requests) {
        out.Put(static_cast<uint8_t>(request.omit ? 1 : 0));
        out.Put(static_cast<uint32_t>(request.criteria.size()));
        for (const ScriptStepOptions::Criterion& criterion : request.criteria) {
            PutFieldRef(record, criterion.field);
            out.Put(criterion.text);
        }
    }
    out.Put(static_cast<uint32_t>(options.sortLevels.size()));
    for (const ScriptStepOptions::SortLevel& level : options.sortLevels) {
        PutFieldRef(record, level.field);
        out.Put(static_cast<uint8_t>(level.descending ? 1 : 0));
    }
    out.Put(options.paths);
    out.Put(static_cast<uint32_t>(options.values.size()));
    for (const auto& [subKey, value] : options.values) {
        out.Put(subKey);
        out.Put(value);
    }
    // The settings are raw bytes with no end mark, so the count written here is what tells the
    // reader where they stop and the print type begins.
    out.Put(static_cast<uint32_t>(options.printSettings.size()));
    out->write(reinterpret_cast<const char*>(options.printSettings.data()),
               static_cast<std::streamsize>(options.printSettings.size()));
    out.Put(options.printType);
    out.Put(static_cast<uint32_t>(options.moreFields.size()));
    for (const ScriptStepOptions::FieldRef& field : options.moreFields)
        PutFieldRef(record, field);
}

// Counts are checked against the bytes left to read, each element taking at
// least `leastBytes` of them, so that a damaged count cannot make the reader
// allocate more than a few times what the record holds. (Weighing them
// against a copy of the whole record, made for every count, cost time
// growing with the square of the record's size.)
bool GetCount(NodeRecordReader& reader, uint32_t& count, size_t leastBytes) {
    reader.Stream().GetCount(count, leastBytes, UINT32_MAX);
    return reader.IsGood();
}

// The least bytes of each element the options hold: a text is its length
// (4 bytes) and its characters, a key its length byte and its bytes.
constexpr size_t kLeastText = 4, kLeastFieldRef = 2;

// Returns false for a version of 0 or above 3, for a count that does not fit and for a stream that
// has failed. The options may then be partly filled, so the caller has to discard them, as Read
// does with its step. Each count is checked before the resize that relies on it.
bool GetOptions(NodeRecordReader& reader, ScriptStepOptions& options) {
    SwapIStream& in = reader.Stream();
    uint8_t version = 0;
    in.Get(version);
    if (!reader.IsGood() || version < 1 || version > kOptionsRecordVersion) return false;
    uint32_t count = 0;
    if (!GetCount(reader, count, kLeastText)) return false;
    options.calcs.resize(count);
    for (unistring& calc : options.calcs)
        in.Get(calc);
    in.Get(options.name);
    GetFieldRef(reader, options.field);
    // A request takes at least its omit byte and the 4-byte count of its criteria, 5 bytes in all.
    // With 50 bytes left, a count above 10 cannot be true.
    if (!GetCount(reader, count, 1 + 4)) return false;
    options.requests.resize(count);
    for (ScriptStepOptions::Request& request : options.requests) {
        uint8_t omit = 0;
        in.Get(omit);
        request.omit = omit != 0;
        uint32_t criteria = 0;
        if (!GetCount(reader, criteria, kLeastFieldRef + kLeastText)) return false;
        request.criteria.resize(criteria);
        for (ScriptStepOptions::Criterion& criterion : request.criteria) {
            GetFieldRef(reader, criterion.field);
            in.Get(criterion.text);
        }
    }
    // Two keys of one length byte each and the direction byte make 3 bytes the least a sort level
    // can take.
    if (!GetCount(reader, count, kLeastFieldRef + 1)) return false;
    options.sortLevels.resize(count);
    for (ScriptStepOptions::SortLevel& level : options.sortLevels) {
        GetFieldRef(reader, level.field);
        uint8_t descending = 0;
        in.Get(descending);
        level.descending = descending != 0;
    }
    // A version 1 record ends here. What follows keeps its defaults: no paths, values, print
    // settings or further fields, and a print type of 0.
    if (version < 2) return reader.IsGood();
    in.Get(options.paths);
    if (!GetCount(reader, count, 2 + 4)) return false;
    // The map grows one entry at a time, so the loop also stops once the stream fails. The next
    // GetCount then reports the failure.
    for (uint32_t i = 0; i < count && reader.IsGood(); ++i) {
        uint16_t subKey = 0;
        int32_t value = 0;
        in.Get(subKey);
        in.Get(value);
        // If a sub-key occurs twice, the later value stands.
        options.values[subKey] = value;
    }
    if (!GetCount(reader, count, 1)) return false;
    options.printSettings.resize(count);
    in->read(reinterpret_cast<char*>(options.printSettings.data()), static_cast<std::streamsize>(count));
    in.Get(options.printType);
    if (version < 3) return reader.IsGood();
    if (!GetCount(reader, count, kLeastFieldRef)) return false;
    options.moreFields.resize(count);
    for (ScriptStepOptions::FieldRef& field : options.moreFields)
        GetFieldRef(reader, field);
    return reader.IsGood();
}

// Puts the step number before the field, so the entries of one step share a prefix: the text of
// step 3 is found under 3 followed by KFormula. Numbers run from 1, so the step at index 0 is
// stored as 1.
KTKey<255> StepEntry(size_t number, const KTAbstractKey& field) {
    KTKey<255> entry(KTInt32Key(static_cast<uint32_t>(number)));
    entry.Append(field);
    return entry;
}

} // namespace

OVScript::OVScript(OVScriptCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

// The links are left out of the copy, which works out its own on its first lookup.
OVScript::OVScript(const OVScript& other)
    : DBCatalogMember(other), mSteps(other.mSteps), mUseSystemLocale(other.mUseSystemLocale) {}

void OVScript::AddStep(int16_t stepId, const unistring& text) {
    mSteps.push_back({ScriptStep(stepId), text, {}});
    // The links hold one element per step, so the old ones would be too short for the new index.
    mLinks.reset();
}

void OVScript::AddStep(const ScriptStep& step, const unistring& text, const ScriptStepOptions& options) {
    mSteps.push_back({step, text, options});
    mLinks.reset();
}

// One pass over the steps with two stacks: open If chains, each a list of its clauses so far, and
// open loops. For If 0, Else If 1, Else 2, End If 3, nextClause becomes 1, 2, 3 for the clauses
// and endIf is 3 for all three. The stacks are independent, so a loop and a chain that overlap are
// still each paired. The reference returned holds until the steps are next changed.
const OVScript::Links& OVScript::GetLinks() const {
    if (mLinks) return *mLinks;
    auto links = std::make_unique<Links>();
    const size_t count = mSteps.size();
    links->nextClause.assign(count, kNoStep);
    links->endIf.assign(count, kNoStep);
    links->innermostLoop.assign(count, kNoStep);
    links->loopEnd.assign(count, kNoStep);
    links->loopStart.assign(count, kNoStep);
    std::vector<std::vector<size_t>> chains;
    std::vector<size_t> loops;
    for (size_t i = 0; i < count; ++i) {
        const ScriptStep& step = mSteps[i].step;
        // Recorded before the switch, so a Loop step gets the loop around it and not itself.
        // Disabled steps get an entry too, although the next line keeps them from opening or
        // closing a block.
        links->innermostLoop[i] = loops.empty() ? kNoStep : loops.back();
        if (!step.IsEnabled()) continue;
        switch (step.GetStepID()) {
        case kIfStep:
            chains.push_back({i});
            break;
        case kElseIfStep:
        case kElseStep:
            // An Else or Else If outside a chain is passed over and keeps kNoStep.
            if (chains.empty()) break;
            links->nextClause[chains.back().back()] = i;
            chains.back().push_back(i);
            break;
        case kEndIfStep:
            if (chains.empty()) break;
            links->nextClause[chains.back().back()] = i;
            // Every clause of the chain learns its end here, as it is not known before. The End If
            // is not a clause itself, so its own entries stay kNoStep.
            for (size_t clause : chains.back())
                links->endIf[clause] = i;
            chains.pop_back();
            break;
        case kLoopStep:
            loops.push_back(i);
            break;
        case kEndLoopStep:
            // An End Loop with no open loop is ignored. Otherwise it counts as inside the loop it
            // closes, so FindLoopEnd asked about it returns its own index.
            if (loops.empty()) break;
            links->loopStart[i] = loops.back();
            links->loopEnd[loops.back()] = i;
            loops.pop_back();
            links->innermostLoop[i] = links->loopStart[i];
            break;
        default:
            break;
        }
    }
    mLinks = std::move(links);
    return *mLinks;
}

// Goes from the step to its innermost loop and from there to that loop's end. With Loop 0, Loop 1,
// a step 2, End Loop 3 and End Loop 4, step 2 gives 3, the inner Loop gives 4 and the outer Loop
// gives kNoStep. A loop left open also gives kNoStep.
size_t OVScript::FindLoopEnd(size_t index) const {
    const Links& links = GetLinks();
    if (index >= mSteps.size()) return kNoStep;
    const size_t loop = links.innermostLoop[index];
    return loop == kNoStep ? kNoStep : links.loopEnd[loop];
}

// Steps that are no clause, disabled clauses and indexes past the end all give kNoStep, so a
// caller needs no check of its own beforehand.
size_t OVScript::FindNextClause(size_t index) const {
    return index < mSteps.size() ? GetLinks().nextClause[index] : kNoStep;
}

size_t OVScript::FindEndIf(size_t index) const {
    return index < mSteps.size() ? GetLinks().endIf[index] : kNoStep;
}

size_t OVScript::FindLoopStart(size_t endLoop) const {
    return endLoop < mSteps.size() ? GetLinks().loopStart[endLoop] : kNoStep;
}

DBError OVScript::Create(const unistring& name) {
    DBError error = DBCatalogMember::Create(name);
    // The steps go only once the member exists; a failed Create leaves them as they were.
    if (!error.IsError()) RemoveAllSteps();
    return error;
}

DBError OVScript::Open() {
    const DBError error = OpenMemberAndRead(*this, [this](KTPosition& member) { return Read(member); });
    // A script is read whole or not at all: the steps read before a damaged
    // one are not kept, as no member is left half loaded.
    if (error.IsError()) RemoveAllSteps();
    return error;
}

DBError OVScript::Read(KTPosition& member) {
    RemoveAllSteps();
    KTPosition steps;
    // A member without the list is a script with no steps, not a damaged one.
    if (steps.SetAnchor(member, KList).IsError()) return DBError();
    int32_t count = 0;
    steps.GetSwapped(KSerNum, count);
    for (int32_t n = 1; n <= count; ++n) {
        NodeRecordReader reader;
        // Each number from 1 to the count must have its record, so a gap counts as damage, unlike
        // a missing text or options entry.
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
        // A step that names another file (Perform Script's data source) keeps
        // its key after the others; older records end before it.
        KTKey<13> second;
        if (reader.IsGood() && reader.Stream()->peek() != std::char_traits<char>::eof()) reader.GetKey(second);
        if (!reader.IsGood() || version != kStepRecordVersion) return DBError(DBError::kFileDamaged);
        Step step{ScriptStep(id), {}, {}};
        step.step.SetStepValue(value);
        step.step.SetFlags(flags);
        step.step.SetKey(target);
        step.step.SetDataKey(data);
        step.step.SetSecondKey(second);
        // Comes after the setters, so that a step just loaded counts as unchanged whatever they
        // did to the mark.
        step.step.SetDirty(false);
        NodeRecordReader text;
        // Write leaves out an empty text, so a missing entry means empty. Only an entry that is
        // there and cannot be read is damage.
        if (text.ReadFrom(steps, StepEntry(n, KFormula)) && text.Stream().Get(step.text).fail())
            return DBError(DBError::kFileDamaged);
        NodeRecordReader options;
        if (options.ReadFrom(steps, StepEntry(n, KProfile)) && !GetOptions(options, step.options))
            return DBError(DBError::kFileDamaged);
        mSteps.push_back(std::move(step));
    }
    return DBError();
}

DBError OVScript::Commit() {
    DBError error = CommitMemberWithWrite(*this, [this](KTPosition& member) { return Write(member); });
    if (error.IsError()) return error;
    // The marks are cleared only after the commit succeeded; after a failure the steps still count
    // as changed.
    for (auto& step : mSteps)
        step.step.SetDirty(false);
    return error;
}

DBError OVScript::Write(KTPosition& member) const {
    // The old list goes first, so nothing of it outlives the new one: a script cut from 5 steps to
    // 3 keeps no entries 4 and 5, and a text now empty does not come back.
    member.Delete(KList);
    KTPosition steps;
    DBError error = steps.PutAnchor(member, KList);
    if (!error.IsError()) error = steps.PutSwapped(KSerNum, static_cast<int32_t>(mSteps.size()));
    for (size_t i = 0; i < mSteps.size() && !error.IsError(); ++i) {
        const ScriptStep& step = mSteps[i].step;
        NodeRecordWriter record;
        // The order and the widths must match the locals that Read fills: a 16-bit id, a 16-bit
        // value and 32-bit flags, then the keys.
        record.Stream().Put(kStepRecordVersion);
        record.Stream().Put(step.GetStepID());
        record.Stream().Put(step.GetStepValue());
        record.Stream().Put(step.GetFlags());
        record.PutKey(step.GetKey());
        record.PutKey(step.GetDataKey());
        // Must remain the last value of the record, because Read knows of it only by finding bytes
        // left over.
        if (!step.GetSecondKey().IsEmpty()) record.PutKey(step.GetSecondKey());
        error = record.PutAt(steps, StepEntry(i + 1, KType));
        if (!error.IsError() && !mSteps[i].text.empty()) {
            NodeRecordWriter text;
            text.Stream().Put(mSteps[i].text);
            error = text.PutAt(steps, StepEntry(i + 1, KFormula));
        }
        // Steps without options get no entry, and Read then leaves their options at the defaults.
        if (!error.IsError() && !mSteps[i].options.IsEmpty()) {
            NodeRecordWriter options;
            PutOptions(options, mSteps[i].options);
            error = options.PutAt(steps, StepEntry(i + 1, KProfile));
        }
    }
    return error;
}

} // namespace Quarn
