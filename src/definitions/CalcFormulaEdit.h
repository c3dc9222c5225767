#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// The formula being edited in the calculation editor with its selection,
/// and the edits the editor's buttons and lists make to it. Every edit keeps
/// the formula within kMaxFormulaLength UTF-16 units: one that would pass it
/// changes nothing and answers false.
class CalcFormulaEdit {
public:
    static constexpr int32_t kMaxFormulaLength = 30000;

    void GetEditedFormula(Quarn::unistring& text, int32_t& start, int32_t& length) const;
    /// The selection is kept within the text.
    void SetEditedFormula(const Quarn::unistring& text, int32_t start, int32_t length);

    /// Replaces the selection; the selection itself is the caller's to move.
    bool ReplaceSelection(const Quarn::unistring& text);
    /// Replaces the prefix characters that end at the selection start (the
    /// word being completed).
    bool ReplaceToken(const Quarn::unistring& text, int32_t prefixLength);
    /// Selects the first parameter of a prototype inserted at the start: the
    /// text inside its last parentheses without the spaces around it. A text
    /// without "(" leaves the caret after it, inside the formula.
    static void SelectParameters(const Quarn::unistring& inserted, int32_t& start, int32_t& length);

    /// Operators 0 to 18: quotes and parentheses around the selection (which
    /// stays selected inside them), the ampersand, the pilcrow, the
    /// comparisons, + - / *, and or xor not, the power.
    bool InsertOperator(int32_t number);
    /// A function's prototype in place of the selection; its first parameter
    /// is selected, or the caret follows it (a parameter word, or a prototype
    /// that is its name alone).
    bool InsertFunction(const Quarn::unistring& name, const Quarn::unistring& prototype, bool parameterWord);
    /// A name (a field's, as a formula names it) in place of the selection, the caret after it.
    bool InsertName(const Quarn::unistring& name);

private:
    Quarn::unistring mFormula;
    int32_t mStart{0};
    int32_t mLength{0};
};
