#pragma once

// How the script-step editor describes each option of a step: one parameter
// record of a kind per option, over the step being edited.

#include "basekit/unistring.h"
#include "ovengine/ScriptStep.h"

#include <cstdint>
#include <vector>

namespace Quarn {

class DBFileUser;

/// Says how an option whose box is cleared goes back to its default; the
/// editor only asks whether a parameter has one.
class ParameterResetBehavior {
public:
    virtual ~ParameterResetBehavior() = default;
};

class ScriptStepParameter {
public:
    enum class ParameterType : int32_t {
        kLabel,
        kComment,
        kBool,
        kDialog,
        kList,
        kCalc,
        kText,
        kSeparator,
        kPlus,
    };
    enum : int32_t { kRequired = 1, kOptional = 2 };

    ScriptStepParameter(ParameterType type, unistring label, int32_t requirement = 0)
        : mType(type), mLabel(std::move(label)), mRequirement(requirement) {}
    ScriptStepParameter(const ScriptStepParameter&) = default;
    ScriptStepParameter& operator=(const ScriptStepParameter&) = default;
    virtual ~ScriptStepParameter() = default;

    virtual uint16_t GetIndex() const { return mIndex; }
    virtual void SetIndex(uint16_t index) { mIndex = index; }
    virtual unistring GetDisplayValue() const = 0;
    virtual bool IsVisible() const { return mDisplayed; }
    virtual bool IsSpecified() const = 0;
    /// The file whose catalogs offer the choices, and the step being edited.
    virtual void Init(DBFileUser* fileUser, ScriptStep* step) {
        mFileUser = fileUser;
        mStep = step;
    }

    ParameterType GetParameterType() const { return mType; }
    void SetParameterType(ParameterType type) { mType = type; }
    int32_t GetParameterID() const { return mParameterId; }
    void SetParameterID(int32_t id) { mParameterId = id; }
    const unistring& GetLabel() const { return mLabel; }
    /// The pop-over's label, the parameter's own label when it has none.
    const unistring& GetPopoverLabel() const { return mPopoverLabel.empty() ? mLabel : mPopoverLabel; }
    void SetPopoverLabel(const unistring& label) { mPopoverLabel = label; }
    const unistring& GetPopoverValue() const { return mPopoverValue; }
    void SetPopoverValue(const unistring& value) { mPopoverValue = value; }
    bool IsRequired() const { return mRequirement == kRequired; }
    bool IsOptional() const { return mRequirement == kOptional; }
    bool IsCompatible() const { return mCompatible; }
    void SetNotCompatible() { mCompatible = false; }
    bool IsEnabled() const { return mEnabled; }
    void SetIsEnabled(bool enabled) { mEnabled = enabled; }
    bool IsCustom() const { return mCustom; }
    void SetCustom() { mCustom = true; }
    void DoNotDisplayInFabric() { mDisplayed = false; }
    bool CanResetToDefault() const { return mResetBehavior != nullptr; }
    void SetCheckboxBehavior(ParameterResetBehavior* behavior) { mResetBehavior = behavior; }
    DBFileUser* GetFileUser() const { return mFileUser; }
    ScriptStep* GetStep() const { return mStep; }

private:
    DBFileUser* mFileUser{nullptr};
    ScriptStep* mStep{nullptr};
    unistring mPopoverLabel;
    unistring mPopoverValue;
    bool mDisplayed{true};
    uint16_t mIndex{0};
    ParameterResetBehavior* mResetBehavior{nullptr};
    ParameterType mType;
    unistring mLabel;
    int32_t mRequirement;
    bool mCompatible{true};
    bool mEnabled{true};
    bool mCustom{false};
    int32_t mParameterId{0};
};

/// A fixed text beside the step's options.
class LabelParameter : public ScriptStepParameter {
public:
    explicit LabelParameter(unistring text)
        : ScriptStepParameter(ParameterType::kLabel, {}), mText(std::move(text)) {}
    unistring GetDisplayValue() const override { return mText; }
    bool IsSpecified() const override { return true; }

private:
    unistring mText;
};

/// The text of a comment step: always shown.
class CommentParameter : public ScriptStepParameter {
public:
    explicit CommentParameter(unistring text)
        : ScriptStepParameter(ParameterType::kComment, {}), mText(std::move(text)) {}
    unistring GetDisplayValue() const override { return mText; }
    bool IsVisible() const override { return true; }
    bool IsSpecified() const override { return true; }

private:
    unistring mText;
};

/// An option that is one step flag (or one bit of the step value) on or
/// off; reversed, the box shows the flag cleared as checked.
class BoolParameter : public ScriptStepParameter {
public:
    BoolParameter(unistring label, uint32_t stepFlag, uint32_t stepValueFlag = 0)
        : ScriptStepParameter(ParameterType::kBool, std::move(label)), mStepFlag(stepFlag),
          mStepValueFlag(stepValueFlag) {}
    /// On when the step has its flag (or value bit), the other way round when reversed.
    bool GetBoolValue() const;
    unistring GetDisplayValue() const override;
    bool IsSpecified() const override { return true; }
    uint32_t GetStepFlag() const { return mStepFlag; }
    uint32_t GetStepValueFlag() const { return mStepValueFlag; }
    void SetReverseDisplay() { mReverse = true; }

private:
    uint32_t mStepFlag;
    uint32_t mStepValueFlag;
    bool mReverse{false};
};

/// An option set in a dialog of its own (a layout, a sort order, a calculation ...).
class DialogParameter : public ScriptStepParameter {
public:
    DialogParameter(unistring label, int32_t dialogType)
        : ScriptStepParameter(ParameterType::kDialog, std::move(label)), mDialogType(dialogType) {}
    unistring GetDisplayValue() const override { return {}; }
    /// Specified once the step carries the flag the dialog sets.
    bool IsSpecified() const override { return GetStep() && mFlag != 0 && GetStep()->HasFlag(mFlag); }
    uint32_t GetFlag() const { return mFlag; }
    void SetFlag(uint32_t flag) { mFlag = flag; }
    int32_t GetDialogType() const { return mDialogType; }
    int32_t GetDialogPriority() const { return mDialogPriority; }
    void SetDialogPriority(int32_t priority) { mDialogPriority = priority; }
    int32_t GetCalcResultType() const { return mCalcResultType; }
    void SetCalcResultType(int32_t type) { mCalcResultType = type; }
    uint16_t GetCalcIndex() const { return mCalcIndex; }
    void SetCalcIndex(uint16_t index) { mCalcIndex = index; }

private:
    uint32_t mFlag{0};
    int32_t mDialogType;
    int32_t mCalcResultType{0};
    uint16_t mCalcIndex{0};
    int32_t mDialogPriority{0};
};

/// A choice of one value among several, shown as a pop-up: its index is the
/// chosen child's value.
class ListParameter : public ScriptStepParameter {
public:
    ListParameter(unistring label, std::vector<unistring> choices, std::vector<uint32_t> values)
        : ScriptStepParameter(ParameterType::kList, std::move(label)), mChoices(std::move(choices)),
          mValues(std::move(values)) {}
    /// The low 16 bits of the chosen value.
    uint16_t GetIndex() const override { return uint16_t(mSelectedValue & 0xFFFF); }
    /// The index widened without sign becomes the chosen value.
    void SetIndex(uint16_t index) override { mSelectedValue = uint32_t(index); }
    /// The choice whose value is chosen; empty when none has it.
    unistring GetDisplayValue() const override;
    bool IsSpecified() const override { return true; }
    uint32_t GetSelectedChildValue() const { return mSelectedValue; }
    void SetDefaultValue(uint32_t value) {
        mDefaultValue = value;
        mSelectedValue = value;
    }
    uint32_t GetDefaultValue() const { return mDefaultValue; }

private:
    std::vector<unistring> mChoices;
    std::vector<uint32_t> mValues;
    uint32_t mDefaultValue{0};
    uint32_t mSelectedValue{0};
};

/// A calculation of the step, of a result type.
class CalcParameter : public ScriptStepParameter {
public:
    CalcParameter(unistring label, int32_t resultType, uint16_t calcIndex)
        : ScriptStepParameter(ParameterType::kCalc, std::move(label)), mResultType(resultType),
          mCalcIndex(calcIndex) {}
    unistring GetDisplayValue() const override { return mCalcText; }
    bool IsSpecified() const override { return !mCalcText.empty(); }
    void SetCalcText(const unistring& text) { mCalcText = text; }
    int32_t GetResultType() const { return mResultType; }
    uint16_t GetCalcIndex() const { return mCalcIndex; }

private:
    int32_t mResultType;
    unistring mCalcText;
    uint16_t mCalcIndex;
};

/// A text of the step, there when the step has any flag of its mask.
class TextParameter : public ScriptStepParameter {
public:
    TextParameter(unistring label, uint32_t stepFlagMask)
        : ScriptStepParameter(ParameterType::kText, std::move(label)), mMask(stepFlagMask) {}
    unistring GetDisplayValue() const override { return GetPopoverValue(); }
    bool IsSpecified() const override { return GetStep() && GetStep()->HasFlag(mMask); }
    uint32_t GetStepFlagMask() const { return mMask; }

private:
    uint32_t mMask;
};

/// A line between groups of options: it has no place among them.
class SeparatorParameter : public ScriptStepParameter {
public:
    SeparatorParameter() : ScriptStepParameter(ParameterType::kSeparator, {}) {}
    uint16_t GetIndex() const override { return 0xFFFF; }
    unistring GetDisplayValue() const override { return {}; }
    bool IsSpecified() const override { return false; }
};

/// The button that adds one more of a repeating option.
class PlusParameter : public ScriptStepParameter {
public:
    PlusParameter() : ScriptStepParameter(ParameterType::kPlus, {}) {}
    unistring GetDisplayValue() const override { return u"+"; }
    bool IsSpecified() const override { return false; }
};

} // namespace Quarn
