/*
 * Edits a formula string together with its selection, held as a start and a length in UTF-16
 * units. The insert methods build a text, pass it to ReplaceSelection and move the selection only
 * when that succeeds, so a refused edit leaves both as they were. ReplaceSelection and
 * ReplaceToken change the text alone; a caller using them directly sets the selection afterwards
 * through SetEditedFormula.
 */
#include "definitions/CalcFormulaEdit.h"

#include "dbcore/DBResource.h"

#include <algorithm>
#include <array>

using Quarn::unistring;

namespace {

constexpr int32_t kEngineTextGroup = 129;
constexpr int32_t kClientTextGroup = 329;
/// The comparisons of operators 4 to 9 and the words of 14 to 17.
constexpr std::array<int32_t, 6> kComparisonTexts{722, 723, 726, 724, 727, 725};
// Indexed by the operator number less 14, so the order matters: operator 15 takes text 2313.
constexpr std::array<int32_t, 4> kWordTexts{2316, 2313, 2314, 2315};

int32_t Length(const unistring& text) {
    return static_cast<int32_t>(text.size());
}

} // namespace

void CalcFormulaEdit::GetEditedFormula(unistring& text, int32_t& start, int32_t& length) const {
    text = mFormula;
    start = mStart;
    length = mLength;
}

// The start is clamped first because the room left for the length depends on it: in a text of 10
// units, start 8 and length 5 become 8 and 2.
void CalcFormulaEdit::SetEditedFormula(const unistring& text, int32_t start, int32_t length) {
    mFormula = text;
    mStart = std::clamp(start, 0, Length(mFormula));
    mLength = std::clamp(length, 0, Length(mFormula) - mStart);
}

// The selected text is about to go, so it does not count towards the limit: a formula of 30000
// units with 10 selected still takes up to 10 new ones.
bool CalcFormulaEdit::ReplaceSelection(const unistring& text) {
    if (Length(mFormula) + Length(text) - mLength > kMaxFormulaLength) return false;
    mFormula.replace(static_cast<size_t>(mStart), static_cast<size_t>(mLength), text);
    return true;
}

// The prefix cannot reach back past the beginning of the formula: with the selection at 3, a
// prefixLength of 5 replaces 3 characters.
bool CalcFormulaEdit::ReplaceToken(const unistring& text, int32_t prefixLength) {
    prefixLength = std::clamp(prefixLength, 0, mStart);
    if (Length(mFormula) + Length(text) - prefixLength > kMaxFormulaLength) return false;
    mFormula.replace(static_cast<size_t>(mStart - prefixLength), static_cast<size_t>(prefixLength), text);
    return true;
}

// On entry start is where the text was inserted; the offset found is added to it. For "Abs (
// number )" the parenthesis is at 4, the parameter runs from 6 up to 12, so start grows by 6 and
// length becomes 6.
void CalcFormulaEdit::SelectParameters(const unistring& inserted, int32_t& start, int32_t& length) {
    length = Length(inserted);
    const size_t open = inserted.rfind(u'(');
    if (open == unistring::npos) {
        // Past the text, with nothing selected beyond the formula's end.
        start += length;
        length = 0;
        return;
    }
    size_t inner = open + 1;
    while (inner < inserted.size() && inserted[inner] == u' ') ++inner;
    if (inner < inserted.size() && inserted[inner] == u')') --inner;
    // Without a closing parenthesis start stays put and length is still that of the whole inserted
    // text, which is therefore selected.
    const size_t close = inserted.find(u')', inner);
    if (close == unistring::npos) return;
    size_t end = close;
    while (end > inner && inserted[end - 1] == u' ') --end;
    start += static_cast<int32_t>(inner);
    length = static_cast<int32_t>(end - inner);
}

bool CalcFormulaEdit::InsertOperator(int32_t number) {
    // Copied before the replacement removes it. Only operators 0 and 1 put it back; the others
    // overwrite the selection.
    const unistring selected = mFormula.substr(static_cast<size_t>(mStart), static_cast<size_t>(mLength));
    unistring text;
    if (number == 0) {
        text = u"\"" + selected + u"\"";
    } else if (number == 1) {
        text = u"(" + selected + u")";
    } else if (number == 2) {
        text = u" & ";
    } else if (number == 3) {
        text = u"\u00B6";
    } else if (number >= 4 && number <= 9) {
        text = u" " + Quarn::DBResource::GetResourceString(kEngineTextGroup, kComparisonTexts[size_t(number - 4)]) +
               u" ";
    } else if (number >= 10 && number <= 13) {
        constexpr char16_t kSigns[] = u"+-/*";
        text = unistring(u" ") + kSigns[number - 10] + u" ";
    } else if (number >= 14 && number <= 17) {
        text = u" " + Quarn::DBResource::GetResourceString(kClientTextGroup, kWordTexts[size_t(number - 14)]) + u" ";
    } else if (number == 18) {
        text = u" ^ ";
    } else {
        return false;
    }
    if (!ReplaceSelection(text)) return false;
    // The length is left alone here, so stepping over the opening sign selects the same text
    // again: "a+b" selected at 0 becomes "(a+b)" with start 1 and length 3.
    if (number == 0 || number == 1) {
        ++mStart;
    } else {
        mStart += Length(text);
        mLength = 0;
    }
    return true;
}

bool CalcFormulaEdit::InsertFunction(const unistring& name, const unistring& prototype, bool parameterWord) {
    if (!ReplaceSelection(prototype)) return false;
    if (parameterWord) {
        mStart += Length(prototype);
        mLength = 0;
    } else if (prototype.size() > name.size()) {
        // mStart still marks the place of insertion, which is the position SelectParameters counts
        // from.
        SelectParameters(prototype, mStart, mLength);
    } else {
        mStart += Length(name);
        mLength = 0;
    }
    return true;
}

bool CalcFormulaEdit::InsertName(const unistring& name) {
    if (!ReplaceSelection(name)) return false;
    mStart += Length(name);
    mLength = 0;
    return true;
}
