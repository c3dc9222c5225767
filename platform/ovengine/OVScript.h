#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/ScriptStep.h"

#include <map>
#include <memory>
#include <vector>

namespace Quarn {

class OVScriptCatalog;

/// What a step needs beyond its record and text, stored with the step: its
/// further calculations, a name (of a variable), the field it acts on, the
/// find requests it performs, the sort order it sorts by and what it prints
/// with.
struct ScriptStepOptions {
    struct FieldRef {
        KTSerialKey<9> tableAliasKey;
        KTSerialKey<9> fieldKey;
        bool IsEmpty() const { return fieldKey.GetValue() == 0; }
        bool operator==(const FieldRef&) const = default;
    };
    struct Criterion {
        FieldRef field;
        unistring text;
        bool operator==(const Criterion&) const = default;
    };
    struct Request {
        bool omit{false};
        std::vector<Criterion> criteria;
        bool operator==(const Request&) const = default;
    };
    struct SortLevel {
        FieldRef field;
        bool descending{false};
        bool operator==(const SortLevel&) const = default;
    };

    /// Calculations 1, 2, ... (calculation 0 is the step's text).
    std::vector<unistring> calcs;
    unistring name;
    FieldRef field;
    std::vector<Request> requests;
    std::vector<SortLevel> sortLevels;
    /// The files the step names, in the user-entry form, one a line (CR
    /// between them): the first that can be found or made is used.
    unistring paths;
    /// Small option values by their sub-key (yes/no, a choice of a menu).
    std::map<uint16_t, int32_t> values;
    /// The step's further fields (field is the first): the input fields
    /// 2 and 3 of Show Custom Dialog.
    std::vector<FieldRef> moreFields;
    /// The stored form of the print settings a Print step prints with
    /// (empty: none); the program reads it.
    std::vector<uint8_t> printSettings;
    /// What a Print step prints (the file's print type), 0 when it keeps the file's.
    int16_t printType{0};

    bool HasPrintOptions() const { return !printSettings.empty() || printType != 0; }
    bool IsEmpty() const {
        return calcs.empty() && name.empty() && field.IsEmpty() && requests.empty() && sortLevels.empty() &&
               paths.empty() && values.empty() && moreFields.empty() && !HasPrintOptions();
    }
    /// The value under the sub-key; `fallback` when the step keeps none.
    int32_t GetValue(uint16_t subKey, int32_t fallback = 0) const {
        const auto it = values.find(subKey);
        return it == values.end() ? fallback : it->second;
    }
    bool operator==(const ScriptStepOptions&) const = default;
};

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
        ScriptStepOptions options;

        /// Calculation n: 0 is the text; none past the last.
        const unistring* GetCalculation(int32_t index) const {
            if (index == 0) return &text;
            if (index < 0 || static_cast<size_t>(index) > options.calcs.size()) return nullptr;
            return &options.calcs[static_cast<size_t>(index) - 1];
        }
    };
    static constexpr size_t kNoStep = static_cast<size_t>(-1);

    OVScript(OVScriptCatalog& catalog, const KTAbstractKey& key);
    OVScript(const OVScript& other);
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
    /// A step to change in place; the block links are worked out again.
    Step* EditStep(size_t index) {
        if (index >= mSteps.size()) return nullptr;
        mLinks.reset();
        return &mSteps[index];
    }
    void AddStep(int16_t stepId, const unistring& text = {});
    /// The full form: the step's record, its text and options.
    void AddStep(const ScriptStep& step, const unistring& text, const ScriptStepOptions& options);
    /// The End Loop that closes the innermost loop around the step; kNoStep
    /// when the step lies in no loop. Disabled steps do not count.
    size_t FindLoopEnd(size_t index) const;
    /// Where an If, Else If or Else goes when its clause is not taken: the
    /// next clause of its chain, or its End If; kNoStep when the chain is open.
    size_t FindNextClause(size_t index) const;
    /// The End If of the chain the clause belongs to; kNoStep when open.
    size_t FindEndIf(size_t index) const;
    /// The Loop an End Loop closes; kNoStep when none.
    size_t FindLoopStart(size_t endLoop) const;
    /// The program's use-system-locale option for reading the steps' options.
    bool GetUseSystemLocale() const { return mUseSystemLocale; }
    void SetUseSystemLocale(bool on) { mUseSystemLocale = on; }
    void RemoveAllSteps() {
        mSteps.clear();
        mLinks.reset();
    }

private:
    DBError Read(KTPosition& member);
    DBError Write(KTPosition& member) const;

    /// The block links, worked out once per set of steps.
    struct Links {
        std::vector<size_t> nextClause;
        std::vector<size_t> endIf;
        std::vector<size_t> innermostLoop;
        std::vector<size_t> loopEnd;
        std::vector<size_t> loopStart;
    };
    const Links& GetLinks() const;

    std::vector<Step> mSteps;
    mutable std::unique_ptr<Links> mLinks;
    bool mUseSystemLocale{false};
};

/// The scripts of a file, in the order of the Scripts menu.
class OVScriptCatalog : public DBCatalog {
public:
    explicit OVScriptCatalog(KTFile& file) : DBCatalog(file, KScriptDefs) {}

    std::unique_ptr<DBMemberIterator> MakeScriptIterator(int32_t ordering) { return MakeIterator(ordering); }
};

} // namespace Quarn
