#pragma once

// The SQL query builder: a sheet of three pages (SELECT, WHERE, ORDER BY)
// that all show and edit the same statement. Each page inserts its piece
// into the text there is, so that SQL written by hand stays as it was.

#include "basekit/unistring.h"
#include "ovengine/OVSimpleODBC.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/COVPropertySheet.h"

#include <memory>
#include <vector>

class SQLQueryProSheet;

/// What the pages share: the statement's text field (102), Clear (103) and
/// the page's insert button (100).
class SQLBasePage : public COVPropertyPage {
public:
    enum : int { kInsert = 100, kSQLText = 102, kClear = 103 };

    SQLBasePage(UINT templateId, SQLQueryProSheet& sheet) : COVPropertyPage(templateId), mSheet(sheet) {}
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// Return and Escape in a page are the sheet's OK and Cancel.
    void OnOK() override;
    void OnCancel() override;
    /// Clear by the page's own text, OK by the statement's.
    virtual void UpdateButtons();
    bool IsPending() const { return mPending; }

protected:
    /// The page's text becomes the statement (and the page's own field).
    void SetText(const Quarn::unistring& text);
    Quarn::unistring GetText() const;
    virtual bool IsSelectPage() const { return false; }

    SQLQueryProSheet& mSheet;
    bool mPending{false};
    bool mLoading{false};
};

/// Tables and their columns: a column inserted goes into the select list
/// and its table into FROM.
class SQLSelectPage : public SQLBasePage {
public:
    static constexpr UINT kTemplate = 4105;
    enum : int { kTables = 105, kColumns = 106 };

    explicit SQLSelectPage(SQLQueryProSheet& sheet) : SQLBasePage(kTemplate, sheet) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// Leaving the page with no statement is refused (4500).
    BOOL OnKillActive() override;

private:
    bool IsSelectPage() const override { return true; }
    void FillColumns();
    void InsertColumn();

    std::vector<Quarn::OVODBCColumns::Column> mColumns;
};

/// One criterion at a time: a column compared with another column or with
/// values, joined to the criteria there are by AND or OR.
class SQLWherePage : public SQLBasePage {
public:
    static constexpr UINT kTemplate = 4106;
    enum : int {
        kLeftTable = 105, kLeftColumn = 106, kSelectedOnly = 107, kOperator = 108, kCompareColumn = 109,
        kCompareValue = 110, kRightTable = 111, kRightColumn = 112, kValue = 113, kLow = 114, kHigh = 115,
        kValues = 116, kAnd = 117, kOr = 118, kNot = 119, kBetweenLabel = 120
    };
    /// Operators 0 to 5 take a column or a value, 6 to 8 a value only, 9
    /// two values, 10 and 11 no operand.
    static constexpr int kOperatorCount = 12;

    explicit SQLWherePage(SQLQueryProSheet& sheet) : SQLBasePage(kTemplate, sheet) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void UpdateButtons() override;
    /// Inserts the criterion composed; false when nothing was inserted.
    bool InsertCriterion();
    /// An insert stopped for a missing value: OK stays refused until one does not.
    bool InsertSucceeded() const { return mInsertSucceeded; }

private:
    void FillColumns(int tableList, int columnList);
    void ArrangeOperands();
    void OnOperatorChanged();
    void OnValues();
    const Quarn::OVODBCTables::Table* ChosenTable(int list) const;
    Quarn::unistring ChosenColumn(int list) const;

    std::vector<Quarn::unistring> mLeftColumns;
    std::vector<Quarn::unistring> mRightColumns;
    bool mInsertSucceeded{true};
    int mLastValueField{0};
};

/// The sort order: columns the statement selects moved to the sort list,
/// each with its direction, then merged into ORDER BY.
class SQLOrderByPage : public SQLBasePage {
public:
    static constexpr UINT kTemplate = 4107;
    enum : int { kSource = 105, kMove = 106, kBack = 108, kBackAll = 109, kSort = 110, kAscending = 111,
                 kDescending = 112 };
    /// The most entries either list takes.
    static constexpr size_t kMaxEntries = 32767;

    explicit SQLOrderByPage(SQLQueryProSheet& sheet) : SQLBasePage(kTemplate, sheet) {}
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void UpdateButtons() override;

private:
    void ShowLists();
    void Move();
    void Back(bool all);
    void Merge();

    std::vector<Quarn::unistring> mSource;
    std::vector<Quarn::ODBCXSqlString::SortEntry> mSort;
};

/// The builder's sheet over the caller's statement: OK hands the edited
/// statement back (with test-on-OK only once the source ran it).
class SQLQueryProSheet : public COVPropertySheet {
public:
    SQLQueryProSheet(const Quarn::unistring& dataSource, Quarn::unistring& statement,
                     Quarn::OVSimpleODBC& connection, bool testOnOK);
    ~SQLQueryProSheet() override;

    void OnOK() override;
    const Quarn::unistring& GetQueryText() const { return mText; }
    void SetQueryText(const Quarn::unistring& text) { mText = text; }
    Quarn::OVSimpleODBC& GetConnection() const { return mConnection; }
    const Quarn::unistring& GetQuote() const { return mQuote; }
    /// The source's tables the filter offers, by name ignoring case; read once.
    const std::vector<Quarn::OVODBCTables::Table>& GetTables();
    /// Which tables the source offers; its tables and views unless set.
    void SetTableFilter(const Quarn::OVODBCTables::Filter& filter) { mTableFilter = filter; }
    /// Criteria composed on the WHERE page but not inserted are offered for
    /// insertion; false keeps the sheet open.
    bool ConfirmPendingCriteria();
    /// Runs the statement once, its result closed unread; a prohibited one
    /// never reaches the source.
    bool TestQuery();
    void EnableOK(bool enable);
    /// Presses the sheet's own OK or Cancel.
    void PressSheetButton(int id);

private:
    Quarn::unistring& mStatement;
    Quarn::unistring mText;
    Quarn::OVSimpleODBC& mConnection;
    bool mTestOnOK;
    Quarn::unistring mQuote;
    std::vector<Quarn::OVODBCTables::Table> mTables;
    Quarn::OVODBCTables::Filter mTableFilter;
    bool mTablesRead{false};
    std::unique_ptr<SQLSelectPage> mSelect;
    std::unique_ptr<SQLWherePage> mWhere;
    std::unique_ptr<SQLOrderByPage> mOrderBy;
};

/// The question whether the criteria not inserted are to be: Insert (1),
/// Don't Insert (7), Cancel (2).
class XSaveChangesDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 4108;
    enum : int { kDontInsert = 7 };
    XSaveChangesDialog() : COVDialog(kTemplate) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

/// The values a column holds, to pick a criterion's value from.
class ODBCValuesListDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 4104;
    enum : int { kLabel = 100, kList = 101 };

    ODBCValuesListDialog(Quarn::OVSimpleODBC& connection, const Quarn::unistring& schema,
                         const Quarn::unistring& table, const Quarn::unistring& column);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    const Quarn::unistring& GetValue() const { return mValue; }

private:
    Quarn::OVSimpleODBC& mConnection;
    Quarn::unistring mSchema;
    Quarn::unistring mTable;
    Quarn::unistring mColumn;
    std::vector<Quarn::unistring> mValues;
    Quarn::unistring mValue;
};
