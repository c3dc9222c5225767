#pragma once

// The check of a formula typed straight into a dialog's edit box against the
// schema of its file: the model that checks, and how a faulty span of the
// formula maps onto the text the box shows.

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>

namespace Quarn {
class DBFileUser;
class DBSession;
} // namespace Quarn

/// Checks formulas of one table occurrence of one file.
class ICalcValidatorModel {
public:
    virtual ~ICalcValidatorModel() = default;
    virtual void GetTableKey(Quarn::KTSerialKey<9>& key) const = 0;
    virtual Quarn::DBFileUser* GetFileUser() const = 0;
    /// Whether the file is still open in its session; a closed file's
    /// formulas are not checked (nothing is left to check them against).
    virtual bool IsFileOpen() const = 0;
    virtual int32_t GetOption() const = 0;
    virtual uint32_t GetFlags() const = 0;
    /// Keeps the text, checks it and keeps the result.
    virtual Quarn::DBError Validate(const Quarn::unistring& formula) = 0;
    virtual void Check(Quarn::DBError& error, const Quarn::unistring& formula) const = 0;
    virtual const Quarn::unistring& GetText() const = 0;
    virtual Quarn::DBError GetError() const = 0;
    virtual void SetTableKey(const Quarn::KTAbstractKey& key) = 0;
    virtual void SetFileUser(Quarn::DBFileUser* fileUser) = 0;
    virtual void SetOption(int32_t option) = 0;
    virtual void SetFlags(uint32_t flags) = 0;
};

class CalcValidatorModel : public ICalcValidatorModel {
public:
    /// The option is the caller's own, handed back and not read here; the
    /// flags go to the engine's check.
    CalcValidatorModel(Quarn::DBFileUser* fileUser, const Quarn::KTAbstractKey& tableKey, int32_t option,
                       uint32_t flags);

    void GetTableKey(Quarn::KTSerialKey<9>& key) const override { key = mTableKey; }
    Quarn::DBFileUser* GetFileUser() const override { return mFileUser; }
    bool IsFileOpen() const override;
    int32_t GetOption() const override { return mOption; }
    uint32_t GetFlags() const override { return mFlags; }
    Quarn::DBError Validate(const Quarn::unistring& formula) override;
    void Check(Quarn::DBError& error, const Quarn::unistring& formula) const override;
    const Quarn::unistring& GetText() const override { return mText; }
    Quarn::DBError GetError() const override { return mError; }
    void SetTableKey(const Quarn::KTAbstractKey& key) override { mTableKey = key; }
    void SetFileUser(Quarn::DBFileUser* fileUser) override;
    void SetOption(int32_t option) override { mOption = option; }
    void SetFlags(uint32_t flags) override { mFlags = flags; }

private:
    /// Kept beside the file user, which may be closed and freed while a
    /// dialog is up: the session's list says whether it still is open.
    Quarn::DBSession* mSession{nullptr};
    Quarn::DBFileUser* mFileUser{nullptr};
    Quarn::KTSerialKey<9> mTableKey;
    int32_t mOption{0};
    uint32_t mFlags{0};
    Quarn::DBError mError;
    Quarn::unistring mText;
};

/// The formula as the engine reads it: line breaks are single carriage returns.
Quarn::unistring FormulaForCheck(const Quarn::unistring& shown);
/// The span [begin, end) of a check's error in the text the box shows, where a
/// line break may be a carriage return and line feed; false when the error
/// names no span.
bool MapCalcErrorRange(const Quarn::DBError& error, const Quarn::unistring& shown, int32_t& begin, int32_t& end);
