/*
 * Checks a formula against the table aliases of an open file and maps the fault that the check
 * reports back onto the text as shown. FormulaForCheck first makes each line break a single
 * carriage return, so positions in the error count in that shorter text. MapCalcErrorRange walks
 * the shown text to undo this, and therefore needs the same text that was checked.
 */
#include "ui/dialogs/CalcValidation.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBSession.h"

#include <algorithm>

CalcValidatorModel::CalcValidatorModel(Quarn::DBFileUser* fileUser, const Quarn::KTAbstractKey& tableKey,
                                       int32_t option, uint32_t flags)
    : mTableKey(tableKey), mOption(option), mFlags(flags) {
    SetFileUser(fileUser);
}

void CalcValidatorModel::SetFileUser(Quarn::DBFileUser* fileUser) {
    mFileUser = fileUser;
    // The session is read while the file user is alive, because IsFileOpen must not reach through
    // a pointer whose object may be gone.
    mSession = fileUser ? &fileUser->GetSession() : nullptr;
}

bool CalcValidatorModel::IsFileOpen() const {
    if (!mFileUser || !mSession) return false;
    // Pointers are compared only: a closed file user may be gone.
    for (const auto& open : mSession->GetFileUserList().AtomicCopy())
        if (open.get() == mFileUser) return true;
    return false;
}

void CalcValidatorModel::Check(Quarn::DBError& error, const Quarn::unistring& formula) const {
    error = Quarn::DBError();
    if (!IsFileOpen()) return;
    error = Quarn::DBCalcFormula::IsValid(FormulaForCheck(formula), mTableKey, mFileUser->GetTableAliasCatalog(),
                                          "en", mFlags);
}

Quarn::DBError CalcValidatorModel::Validate(const Quarn::unistring& formula) {
    mText = formula;
    Check(mError, formula);
    return mError;
}

Quarn::unistring FormulaForCheck(const Quarn::unistring& shown) {
    Quarn::unistring text;
    text.reserve(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') ++i;
        text.push_back(shown[i] == u'\n' ? u'\r' : shown[i]);
    }
    return text;
}

bool MapCalcErrorRange(const Quarn::DBError& error, const Quarn::unistring& shown, int32_t& begin, int32_t& end) {
    const Quarn::DBScanError* span = Quarn::DBScanError::Retrieve(error);
    if (!span) return false;
    // Each checked position lies one unit further on for every line feed that
    // stood after a carriage return before it.
    const auto toShown = [&](int32_t checked) {
        // In "a", CR, LF, "b" the checked text has "b" at 2. The walk takes "a", then the pair as
        // one step, and returns 3.
        int32_t at = 0;
        for (size_t i = 0; i < shown.size() && checked > 0; ++i, ++at) {
            if (shown[i] == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') {
                ++i;
                ++at;
            }
            --checked;
        }
        return at;
    };
    const auto length = static_cast<int32_t>(shown.size());
    begin = std::clamp(toShown(std::max(span->Begin(), 0)), 0, length);
    // A span that ends before it begins becomes an empty range at begin.
    end = std::clamp(toShown(std::max(span->End(), span->Begin())), begin, length);
    return true;
}
