/*
 * Builds an SQL SELECT statement in a property sheet with three pages, for the columns, the
 * criteria and the sort order. The sheet's query text is the shared working copy: a page shows it
 * on becoming active and hands its own text back on edits, inserts and leaving. ODBCXSqlString
 * does the parsing and rewriting of the SQL. OK runs in a fixed order: the active page hands over
 * its text, a pending criterion is offered for insertion, the query is tested if wanted, and then
 * the caller's statement is set.
 */
#include "exchange/odbc/SQLQueryBuilder.h"

#include "basekit/Unicode.h"
#include "dbcore/DBError.h"
#include "platkit/XResource.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>

using Quarn::DBError;
using Quarn::ODBCXSqlString;
using Quarn::OVODBCTables;
using Quarn::unistring;

namespace {

// The lists' notification codes in the high word of wParam, equal to the Win32 LBN_SELCHANGE and
// LBN_DBLCLK.
constexpr UINT kListPicked = 1;
constexpr UINT kListDoubleClicked = 2;
constexpr int kCaptionText = 1219;
constexpr int kAscendingText = 1247;
constexpr int kDescendingText = 1248;

// The operators' names and SQL templates in the resource module; the name
// of the fourth lies apart, its own number holding another text.
constexpr int kOperatorNames[SQLWherePage::kOperatorCount] = {1222, 1223, 1224, 1246, 1226, 1227,
                                                              1228, 1229, 1230, 1231, 1232, 1233};
// The templates lie in a row in operator order: operator 0 has text 1234 and operator 11 has text
// 1245. The next number, 1246, is already the fourth operator's name, so the row cannot simply
// grow.
constexpr int kOperatorTemplates = 1234;

// Numbers that are wrapped in a DBError to raise the builder's alerts.
enum : int32_t {
    kNoStatement = 4500,
    kNoSelectStatement = 4501,
    kNoCriterionColumns = 4502,
    kProhibitedStatement = 4503,
    kNoValue = 4504,
    kNoColumn = 4505,
    kConfirmClear = 3260,
    kListFull = 3402,
};

// Orders the stable sorts below: names that differ in case only count as equal and keep the
// sequence in which the source gave them.
bool LessIgnoringCase(const unistring& a, const unistring& b) {
    return Quarn::FoldCase(a) < Quarn::FoldCase(b);
}

bool SameIgnoringCase(const unistring& a, const unistring& b) {
    return Quarn::FoldCase(a) == Quarn::FoldCase(b);
}

// An empty text is blank too, since all_of holds for an empty range.
bool IsBlankText(const unistring& text) {
    return std::ranges::all_of(text, [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

// A radio's or check box's caption as words: its mnemonic marks taken out.
unistring CaptionWords(const CDialog& dialog, int id) {
    // The words go into the statement as SQL, so a caption such as "&And" has to come out as
    // "And". An id the dialog lacks gives an empty text.
    unistring text;
    if (const CWnd* item = dialog.GetDlgItem(id)) text = item->GetWindowText();
    std::erase(text, u'&');
    std::erase(text, u'_');
    return text;
}

// Old rows are removed first because the new ones are added to what is there. The pages use the
// selected row as an index into the vector behind the list, so list and vector must keep the same
// order.
void FillList(CDialog& dialog, int id, const std::vector<unistring>& rows) {
    if (CWnd* item = dialog.GetDlgItem(id)) item->SendMessage(LB_RESETCONTENT, 0, 0);
    for (const unistring& row : rows)
        dialog.AddItemRow(id, row);
}

} // namespace

// The pages' common part.

unistring SQLBasePage::GetText() const {
    return GetCtlText(kSQLText);
}

// Writing the control can raise EN_CHANGE, which mLoading makes OnCommand ignore. That handler is
// also what passes typed text to the sheet, so the sheet is told here directly.
void SQLBasePage::SetText(const unistring& text) {
    mLoading = true;
    SetCtlText(kSQLText, text);
    mLoading = false;
    mSheet.SetQueryText(text);
}

// Another page may have changed the statement, so the control is loaded again each time the page
// is shown. mLoading keeps the load from being taken for typing.
BOOL SQLBasePage::OnSetActive() {
    mLoading = true;
    SetCtlText(kSQLText, mSheet.GetQueryText());
    mLoading = false;
    UpdateButtons();
    return TRUE;
}

// Hands the page's text to the sheet before another page loads it; the sheet's OnOK calls this
// too, for the active page.
BOOL SQLBasePage::OnKillActive() {
    mSheet.SetQueryText(GetText());
    return TRUE;
}

// OK and Cancel on a page belong to the sheet, so both are passed on as presses of its own
// buttons.
void SQLBasePage::OnOK() {
    mSheet.PressSheetButton(IDOK);
}

void SQLBasePage::OnCancel() {
    mSheet.PressSheetButton(IDCANCEL);
}

void SQLBasePage::UpdateButtons() {
    EnableCtl(kClear, !GetText().empty());
    // OK follows the sheet's text, not the control's, so SetQueryText has to come before this
    // call.
    mSheet.EnableOK(!mSheet.GetQueryText().empty());
}

BOOL SQLBasePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    if (id == kSQLText && HIWORD(wParam) == EN_CHANGE) {
        // The change came from the program's own load, and the sheet already has the text.
        if (mLoading) return TRUE;
        mSheet.SetQueryText(GetText());
        // With the statement gone the other pages have nothing to add to.
        if (!IsSelectPage() && GetText().empty()) {
            mSheet.SetActivePage(0);
            return TRUE;
        }
        UpdateButtons();
        return TRUE;
    }
    if (id == kClear && HIWORD(wParam) == BN_CLICKED) {
        // Any answer but Cancel clears the statement.
        if (ShowCodeAlert(DBError(kConfirmClear)) == IDCANCEL) return TRUE;
        SetText({});
        if (!IsSelectPage()) {
            // The statement is empty now, and the WHERE and ORDER BY pages work on an existing
            // one, so the user goes back to page 0.
            mSheet.SetActivePage(0);
        } else {
            SetCtlFocus(kSQLText);
            UpdateButtons();
        }
        return TRUE;
    }
    return COVPropertyPage::OnCommand(wParam, lParam);
}

// The SELECT page.

BOOL SQLSelectPage::OnInitDialog() {
    const BOOL result = SQLBasePage::OnInitDialog();
    std::vector<unistring> rows;
    for (const OVODBCTables::Table& table : mSheet.GetTables())
        rows.push_back(table.FullName());
    // Row n of the list is entry n of the sheet's tables, which FillColumns and InsertColumn rely
    // on.
    FillList(*this, kTables, rows);
    SetCtlText(kSQLText, mSheet.GetQueryText());
    return result;
}

void SQLSelectPage::FillColumns() {
    // Cleared first, so that without a selected table both the vector and the list end up empty.
    mColumns.clear();
    const int row = GetItemSelection(kTables);
    const auto& tables = mSheet.GetTables();
    if (row >= 0 && static_cast<size_t>(row) < tables.size()) {
        const OVODBCTables::Table& table = tables[static_cast<size_t>(row)];
        // A source that cannot list them leaves the list empty.
        Quarn::OVODBCColumns columns(mSheet.GetConnection(), table.schema, table.name);
        mColumns = columns.GetColumns();
        // Sorted before the rows are made, because InsertColumn uses the selected row as an index
        // into mColumns.
        std::ranges::stable_sort(mColumns, LessIgnoringCase, &Quarn::OVODBCColumns::Column::name);
    }
    std::vector<unistring> rows;
    for (const auto& column : mColumns)
        rows.push_back(column.name);
    FillList(*this, kColumns, rows);
}

// Both selections are checked against their vectors, as a list with nothing selected gives a
// negative row. The column is added to the control's present text, so what the user typed by hand
// is kept.
void SQLSelectPage::InsertColumn() {
    const int tableRow = GetItemSelection(kTables);
    const int columnRow = GetItemSelection(kColumns);
    const auto& tables = mSheet.GetTables();
    if (tableRow < 0 || static_cast<size_t>(tableRow) >= tables.size() || columnRow < 0 ||
        static_cast<size_t>(columnRow) >= mColumns.size()) {
        ShowErrorAlert(DBError(kNoColumn));
        return;
    }
    const OVODBCTables::Table& table = tables[static_cast<size_t>(tableRow)];
    SetText(ODBCXSqlString::AddColumn(GetText(), table.schema, table.name, mColumns[static_cast<size_t>(columnRow)].name,
                                      mSheet.GetQuote()));
    UpdateButtons();
}

BOOL SQLSelectPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    if (id == kTables && HIWORD(wParam) == kListPicked) {
        FillColumns();
        return TRUE;
    }
    if (id == kColumns && HIWORD(wParam) == kListDoubleClicked) {
        InsertColumn();
        return TRUE;
    }
    if (id == kInsert && HIWORD(wParam) == BN_CLICKED) {
        InsertColumn();
        return TRUE;
    }
    return SQLBasePage::OnCommand(wParam, lParam);
}

// The text is handed over even when it is blank. FALSE then keeps the user on this page, whether
// another page or the sheet's OK was asked for.
BOOL SQLSelectPage::OnKillActive() {
    mSheet.SetQueryText(GetText());
    if (IsBlankText(GetText())) {
        ShowErrorAlert(DBError(kNoStatement));
        return FALSE;
    }
    return TRUE;
}

// The WHERE page.

BOOL SQLWherePage::OnInitDialog() {
    // The base call comes first, as the controls filled below must exist. The page then proposes a
    // criterion read from the statement, so the lists open on tables and columns the user already
    // works with.
    const BOOL result = SQLBasePage::OnInitDialog();
    std::vector<unistring> tables;
    for (const OVODBCTables::Table& table : mSheet.GetTables())
        tables.push_back(table.FullName());
    FillList(*this, kLeftTable, tables);
    FillList(*this, kRightTable, tables);
    std::vector<unistring> operators;
    for (int name : kOperatorNames)
        operators.push_back(XGetResString(329, name));
    FillList(*this, kOperator, operators);
    SetItemSelection(kOperator, 0);
    CheckDlgButton(kCompareColumn, BST_CHECKED);
    CheckDlgButton(kCompareValue, BST_UNCHECKED);
    CheckDlgButton(kAnd, BST_CHECKED);
    CheckDlgButton(kOr, BST_UNCHECKED);

    // The defaults come from the statement: its first table and the first
    // column it selects of it, compared with the second table's (or the
    // same table's next) column.
    const unistring& text = mSheet.GetQueryText();
    const std::vector<unistring> from = ODBCXSqlString::FromTables(text, mSheet.GetQuote());
    const std::vector<unistring> selected = ODBCXSqlString::SelectListEntries(text, mSheet.GetQuote());
    const auto columnsOf = [&](const unistring& table) {
        std::vector<unistring> columns;
        for (const unistring& entry : selected) {
            // The last dot parts table and column, so a qualified name stays whole:
            // "dbo.Orders.Total" gives "dbo.Orders" and "Total".
            const size_t dot = entry.rfind(u'.');
            if (dot != unistring::npos && SameIgnoringCase(entry.substr(0, dot), table))
                columns.push_back(entry.substr(dot + 1));
        }
        return columns;
    };
    const auto selectTable = [&](int list, const unistring& name) {
        for (size_t i = 0; i < tables.size(); ++i)
            if (tables[i] == name) SetItemSelection(list, static_cast<int>(i));
    };
    unistring leftColumn;
    unistring rightColumn;
    if (!from.empty()) {
        const unistring left = from[0];
        // With a single table in the statement both sides use it.
        const unistring right = from.size() > 1 ? from[1] : from[0];
        selectTable(kLeftTable, left);
        selectTable(kRightTable, right);
        const std::vector<unistring> leftColumns = columnsOf(left);
        if (!leftColumns.empty()) leftColumn = leftColumns[0];
        const std::vector<unistring> rightColumns = columnsOf(right);
        if (!SameIgnoringCase(left, right)) {
            if (!rightColumns.empty()) rightColumn = rightColumns[0];
        } else {
            // With Orders.Id and Orders.Total selected from one table, the left side gets Id and
            // the right side Total. With Id alone, both sides get Id.
            rightColumn = rightColumns.size() > 1 ? rightColumns[1] : leftColumn;
        }
    }
    // The columns are read for the tables just selected, so this has to follow selectTable and
    // come before selectColumn, which searches the filled vectors.
    FillColumns(kLeftTable, kLeftColumn);
    FillColumns(kRightTable, kRightColumn);
    const auto selectColumn = [&](int list, const std::vector<unistring>& columns, const unistring& name) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (SameIgnoringCase(columns[i], name)) {
                SetItemSelection(list, static_cast<int>(i));
                return;
            }
        // A name that is not in the list, or an empty one, falls back to the first column.
        if (!columns.empty()) SetItemSelection(list, 0);
    };
    selectColumn(kLeftColumn, mLeftColumns, leftColumn);
    selectColumn(kRightColumn, mRightColumns, rightColumn);
    ArrangeOperands();
    // FillColumns marks a criterion as pending; a page just opened holds nothing the user has
    // chosen, so the mark is taken back.
    mPending = false;
    SetCtlFocus(kLeftTable);
    return result;
}

// The pointer leads into the sheet's table vector, which is read once and then kept; null means
// that no table is selected.
const OVODBCTables::Table* SQLWherePage::ChosenTable(int list) const {
    const int row = GetItemSelection(list);
    const auto& tables = mSheet.GetTables();
    return row >= 0 && static_cast<size_t>(row) < tables.size() ? &tables[static_cast<size_t>(row)] : nullptr;
}

// An empty text means that no column is selected. Any list id but kLeftColumn is looked up in the
// right side's columns.
unistring SQLWherePage::ChosenColumn(int list) const {
    const std::vector<unistring>& columns = list == kLeftColumn ? mLeftColumns : mRightColumns;
    const int row = GetItemSelection(list);
    return row >= 0 && static_cast<size_t>(row) < columns.size() ? columns[static_cast<size_t>(row)] : unistring();
}

// Reloads one side's columns after its table or the "selected only" box changed. The new choice is
// not in the statement yet, so it is marked pending and OK will ask about it.
void SQLWherePage::FillColumns(int tableList, int columnList) {
    mPending = true;
    const OVODBCTables::Table* table = ChosenTable(tableList);
    if (!table) return;
    std::vector<unistring>& columns = columnList == kLeftColumn ? mLeftColumns : mRightColumns;
    columns.clear();
    // With the box checked the columns come from the SELECT list of the text on the page;
    // otherwise the source is asked for those of the table.
    if (IsDlgButtonChecked(kSelectedOnly) == BST_CHECKED) {
        for (const unistring& entry : ODBCXSqlString::SelectListEntries(GetText(), mSheet.GetQuote())) {
            const size_t dot = entry.rfind(u'.');
            if (dot != unistring::npos && entry.substr(0, dot) == table->name) columns.push_back(entry.substr(dot + 1));
        }
    } else {
        Quarn::OVODBCColumns all(mSheet.GetConnection(), table->schema, table->name);
        for (const auto& column : all.GetColumns())
            columns.push_back(column.name);
    }
    FillList(*this, columnList, columns);
    // Refilling lost the selection, and without a column InsertCriterion refuses, so the first one
    // is picked.
    if (!columns.empty()) SetItemSelection(columnList, 0);
}

// Shows the operand controls that fit the operator and the chosen radio: a table and column, one
// value, or two values for operator 9.
void SQLWherePage::ArrangeOperands() {
    const int op = GetItemSelection(kOperator);
    // Operators 10 and 11 take no operand, so the controls stay as they lie; OnOperatorChanged has
    // disabled them.
    if (op > 9) return;
    const bool byColumn = IsDlgButtonChecked(kCompareColumn) == BST_CHECKED;
    if (byColumn) {
        for (int id : {kValue, kLow, kHigh, kValues, kBetweenLabel})
            ShowCtl(id, false);
        ShowCtl(kRightTable, true);
        ShowCtl(kRightColumn, true);
        return;
    }
    ShowCtl(kRightTable, false);
    ShowCtl(kRightColumn, false);
    if (op == 9) {
        ShowCtl(kValue, false);
        ShowCtl(kLow, true);
        // A value already typed is carried over as the lower bound, unless there is one: with 5 in
        // kValue and kLow empty, kLow becomes 5. The other branch carries it back in the same way.
        if (GetCtlText(kLow).empty()) SetCtlText(kLow, GetCtlText(kValue));
        for (int id : {kBetweenLabel, kHigh, kValues})
            ShowCtl(id, true);
    } else {
        for (int id : {kLow, kBetweenLabel, kHigh})
            ShowCtl(id, false);
        ShowCtl(kValue, true);
        if (GetCtlText(kValue).empty()) SetCtlText(kValue, GetCtlText(kLow));
        ShowCtl(kValues, true);
    }
}

void SQLWherePage::OnOperatorChanged() {
    const int op = std::max(0, GetItemSelection(kOperator));
    // The loop runs over the ids themselves, so every control numbered from kCompareColumn to
    // kValues is switched, and those ids must stay together.
    for (int id = kCompareColumn; id <= kValues; ++id)
        EnableCtl(id, op < 10);
    if (op >= 6 && op <= 9) {
        // These compare with values only.
        CheckDlgButton(kCompareColumn, BST_UNCHECKED);
        CheckDlgButton(kCompareValue, BST_CHECKED);
        // This has to follow the loop, which enables the radio for operators 6 to 9 as well.
        EnableCtl(kCompareColumn, false);
    }
    // Called after the radios are set, because it reads them to choose the layout.
    ArrangeOperands();
    mPending = true;
    SetCtlFocus(kOperator);
}

void SQLWherePage::UpdateButtons() {
    SQLBasePage::UpdateButtons();
    // A connector joins a criterion to one there is.
    const bool criteria = !ODBCXSqlString::IsWhereClauseEmpty(mSheet.GetQueryText());
    EnableCtl(kAnd, criteria);
    EnableCtl(kOr, criteria);
}

// Composes a criterion from the controls and adds it to the statement. The work is done on local
// copies and SetText comes last, so a return on missing input leaves the statement as it was.
// mInsertSucceeded turns false when a value is missing, which keeps the sheet open at OK.
bool SQLWherePage::InsertCriterion() {
    mInsertSucceeded = true;
    const OVODBCTables::Table* left = ChosenTable(kLeftTable);
    const unistring leftColumn = ChosenColumn(kLeftColumn);
    if (!left || leftColumn.empty()) {
        ShowErrorAlert(DBError(kNoCriterionColumns));
        return false;
    }
    // Nothing selected gives a negative row, which is taken as operator 0; the clamp also keeps
    // the template number within its row of twelve.
    const int op = std::clamp(GetItemSelection(kOperator), 0, kOperatorCount - 1);
    const unistring& quote = mSheet.GetQuote();
    unistring templateText = XGetResString(329, kOperatorTemplates + op);
    const unistring connector = CaptionWords(*this, IsDlgButtonChecked(kAnd) == BST_CHECKED ? kAnd : kOr);
    unistring expression;
    if (IsDlgButtonChecked(kNot) == BST_CHECKED) expression = CaptionWords(*this, kNot) + u" ";
    expression += ODBCXSqlString::ColumnReference(left->name, leftColumn, quote);
    unistring text = GetText();
    // The radio alone is not enough: operators 10 and 11 disable it but leave it checked, so the
    // operator is tested too.
    const bool byColumn = op < 6 && IsDlgButtonChecked(kCompareColumn) == BST_CHECKED;
    if (byColumn) {
        const OVODBCTables::Table* right = ChosenTable(kRightTable);
        const unistring rightColumn = ChosenColumn(kRightColumn);
        if (!right || rightColumn.empty()) {
            ShowErrorAlert(DBError(kNoCriterionColumns));
            return false;
        }
        const size_t at = templateText.find(ODBCXSqlString::kOperandPlaceholder);
        // The placeholder in the template gives way to the right column's reference; a template
        // without one is used as it stands.
        if (at != unistring::npos)
            templateText.replace(at, ODBCXSqlString::kOperandPlaceholder.size(),
                                 ODBCXSqlString::ColumnReference(right->name, rightColumn, quote));
        expression += u" " + templateText;
        // A criterion may name a table the statement does not list yet, so the tables of both
        // sides are passed to AddTable before the clause is added.
        text = ODBCXSqlString::AddTable(text, left->schema, left->name, quote);
        text = ODBCXSqlString::AddTable(text, right->schema, right->name, quote);
    } else {
        // The column's type says how its values are written.
        const int16_t type = Quarn::GetColumnDataType(mSheet.GetConnection(), left->schema, left->name, leftColumn);
        const bool isCharacter = Quarn::XSqlIsCharColumn(type);
        const bool needsN = Quarn::XSqlNeedPrefixN(type);
        const auto literal = [&](int field, unistring& out) {
            const unistring typed = GetCtlText(field);
            // An empty field stops the insert, with the focus put where the value is missing.
            if (typed.empty()) {
                ShowErrorAlert(DBError(kNoValue));
                SetCtlFocus(field);
                mInsertSucceeded = false;
                return false;
            }
            // Text that cannot be converted to the column's type goes in as typed, and the source
            // judges it when the query runs.
            if (!Quarn::XSqlConvertData(typed, type, out)) out = typed;
            return true;
        };
        if (op == 9) {
            unistring low;
            unistring high;
            // The second call is skipped when the first fails, so two empty fields raise one alert
            // and the focus stays in kLow.
            if (!literal(kLow, low) || !literal(kHigh, high)) return false;
            templateText = ODBCXSqlString::ReplaceOps(templateText, low, high, isCharacter, needsN);
        } else if (op < 9) {
            unistring value;
            if (!literal(kValue, value)) return false;
            templateText = ODBCXSqlString::ReplaceOp(templateText, value, isCharacter, needsN);
        }
        text = ODBCXSqlString::AddTable(text, left->schema, left->name, quote);
        expression += u" " + templateText;
    }
    SetText(ODBCXSqlString::AddWhereExpression(text, expression, connector));
    // The criterion is in the statement now; left pending, it would be offered for insertion again
    // at OK.
    mPending = false;
    UpdateButtons();
    return true;
}

// Lets the user pick a value from those of the left column and puts it into an operand field.
void SQLWherePage::OnValues() {
    const OVODBCTables::Table* left = ChosenTable(kLeftTable);
    const unistring column = ChosenColumn(kLeftColumn);
    if (!left || column.empty()) return;
    ODBCValuesListDialog dialog(mSheet.GetConnection(), left->schema, left->name, column);
    if (dialog.DoModal() != IDOK) return;
    int field = kValue;
    if (GetItemSelection(kOperator) == 9) {
        const bool bothFilled = !GetCtlText(kLow).empty() && !GetCtlText(kHigh).empty();
        // For two bounds the field last focused wins. If that was neither of them, the lower bound
        // is filled when it is empty and the upper one otherwise: with 5 in kLow and no bound
        // focused, the value goes to kHigh.
        field = mLastValueField == kLow || (mLastValueField != kHigh && GetCtlText(kLow).empty()) ? kLow : kHigh;
        if (!bothFilled) mLastValueField = 0;
    }
    SetCtlText(field, dialog.GetValue());
    SetCtlFocus(field);
    // A picked value is part of a criterion not inserted yet; an empty one changes nothing worth
    // asking about.
    if (!dialog.GetValue().empty()) mPending = true;
}

BOOL SQLWherePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    // Noted without returning, so the message still reaches the base class. OnValues uses the id
    // to tell which bound the user was in.
    if (code == EN_SETFOCUS && (id == kSQLText || id == kValue || id == kLow || id == kHigh)) mLastValueField = id;
    if (code == kListPicked && id == kLeftTable) {
        FillColumns(kLeftTable, kLeftColumn);
        return TRUE;
    }
    if (code == kListPicked && id == kRightTable) {
        FillColumns(kRightTable, kRightColumn);
        return TRUE;
    }
    if (code == kListPicked && id == kOperator) {
        OnOperatorChanged();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kInsert:
            InsertCriterion();
            return TRUE;
        case kSelectedOnly:
            // The box applies to both sides, so both column lists are built anew.
            FillColumns(kLeftTable, kLeftColumn);
            FillColumns(kRightTable, kRightColumn);
            return TRUE;
        case kCompareColumn:
        case kCompareValue:
            ArrangeOperands();
            mPending = true;
            return TRUE;
        case kNot:
            mPending = false;
            return TRUE;
        case kValues:
            OnValues();
            return TRUE;
        default:
            break;
        }
    }
    return SQLBasePage::OnCommand(wParam, lParam);
}

// The ORDER BY page.

BOOL SQLOrderByPage::OnInitDialog() {
    const BOOL result = SQLBasePage::OnInitDialog();
    // New entries sort ascending unless the user picks the other direction.
    CheckDlgButton(kAscending, BST_CHECKED);
    CheckDlgButton(kDescending, BST_UNCHECKED);
    return result;
}

BOOL SQLOrderByPage::OnSetActive() {
    // The base loads the current statement first. The sort entries outlive a change of page, while
    // the source list is built from the SELECT list each time.
    SQLBasePage::OnSetActive();
    // The columns the statement selects, less those sorted by already.
    mSource.clear();
    for (const unistring& entry : ODBCXSqlString::SelectListEntries(mSheet.GetQueryText(), mSheet.GetQuote())) {
        const bool sorted = std::ranges::any_of(mSort, [&](const auto& s) { return SameIgnoringCase(s.reference, entry); });
        if (!sorted && mSource.size() < kMaxEntries) mSource.push_back(entry);
    }
    ShowLists();
    if (GetItemSelection(kSource) < 0 && GetItemSelection(kSort) < 0 && !mSource.empty())
        SetItemSelection(kSource, 0);
    SetCtlFocus(kSource);
    // The base's own call came before mSource was rebuilt, so the buttons are set again from the
    // new lists.
    UpdateButtons();
    return TRUE;
}

// Rebuilds both lists from their vectors, which loses the selections; callers select a row again
// afterwards.
void SQLOrderByPage::ShowLists() {
    FillList(*this, kSource, mSource);
    std::vector<unistring> rows;
    for (const auto& entry : mSort)
        rows.push_back(entry.reference + u"\t" +
                       XGetResString(329, entry.descending ? kDescendingText : kAscendingText));
    FillList(*this, kSort, rows);
}

void SQLOrderByPage::UpdateButtons() {
    SQLBasePage::UpdateButtons();
    // The buttons follow the two vectors: merging and moving back need a sort entry, moving over
    // needs a source entry.
    EnableCtl(kInsert, !mSort.empty());
    EnableCtl(kMove, !mSource.empty());
    EnableCtl(kBack, !mSort.empty());
    EnableCtl(kBackAll, !mSort.empty());
}

// Moves the selected column to the end of the sort list, with the direction the radios show. Later
// entries sort within earlier ones, so the order of moving matters.
void SQLOrderByPage::Move() {
    const int row = GetItemSelection(kSource);
    if (row < 0 || static_cast<size_t>(row) >= mSource.size()) return;
    if (mSort.size() >= kMaxEntries) {
        ReportErrorWithNumber(DBError(kListFull), static_cast<int64_t>(kMaxEntries));
        return;
    }
    // The references of the source list are written quoted into the clause.
    const unistring& entry = mSource[static_cast<size_t>(row)];
    // The table part and the column are quoted apart: "Orders.Total" is split into Orders and
    // Total. An entry without a dot is quoted as a single identifier.
    const size_t dot = entry.rfind(u'.');
    const unistring& quote = mSheet.GetQuote();
    const unistring reference = dot == unistring::npos
                                    ? ODBCXSqlString::QuoteIdentifier(entry, quote)
                                    : ODBCXSqlString::ColumnReference(entry.substr(0, dot), entry.substr(dot + 1), quote);
    mSort.push_back({reference, IsDlgButtonChecked(kDescending) == BST_CHECKED});
    // entry refers into mSource, so the reference has to be built before this erase.
    mSource.erase(mSource.begin() + row);
    ShowLists();
    SetItemSelection(kSort, static_cast<int>(mSort.size()) - 1);
    mPending = true;
    UpdateButtons();
}

// Returns the picked entry, or the whole list with all set, to the end of the source list. The
// direction is dropped with it, so a column moved over again takes the one the radios show then.
void SQLOrderByPage::Back(bool all) {
    const int row = GetItemSelection(kSort);
    if (!all && (row < 0 || static_cast<size_t>(row) >= mSort.size())) return;
    const auto unquoted = [&](const unistring& reference) {
        unistring out = reference;
        std::erase(out, mSheet.GetQuote().empty() ? u'\0' : mSheet.GetQuote()[0]);
        return out;
    };
    if (all) {
        for (const auto& entry : mSort)
            mSource.push_back(unquoted(entry.reference));
        mSort.clear();
    } else {
        mSource.push_back(unquoted(mSort[static_cast<size_t>(row)].reference));
        mSort.erase(mSort.begin() + row);
    }
    ShowLists();
    SetItemSelection(kSource, static_cast<int>(mSource.size()) - 1);
    UpdateButtons();
}

// mSort is kept after the merge, so the user can change it and merge again. SetText also hands the
// new statement to the sheet.
void SQLOrderByPage::Merge() {
    SetText(ODBCXSqlString::MergeOrderBy(GetText(), mSort));
    mPending = false;
    UpdateButtons();
    // The statement, now sorted, is what the user reads next.
    SetCtlFocus(kSQLText);
}

BOOL SQLOrderByPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    const UINT code = HIWORD(wParam);
    if (code == kListPicked && id == kSort) {
        // The entry picked shows its direction.
        const int row = GetItemSelection(kSort);
        // A row outside mSort means that nothing is picked, and the radios keep the direction for
        // the next column moved.
        if (row >= 0 && static_cast<size_t>(row) < mSort.size()) {
            CheckDlgButton(kDescending, mSort[static_cast<size_t>(row)].descending ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(kAscending, mSort[static_cast<size_t>(row)].descending ? BST_UNCHECKED : BST_CHECKED);
        }
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kMove:
            Move();
            return TRUE;
        case kBack:
            Back(false);
            return TRUE;
        case kBackAll:
            Back(true);
            return TRUE;
        case kInsert:
            Merge();
            return TRUE;
        case kAscending:
        case kDescending: {
            // A direction clicked is the picked entry's.
            const int row = GetItemSelection(kSort);
            if (row >= 0 && static_cast<size_t>(row) < mSort.size()) {
                mSort[static_cast<size_t>(row)].descending = id == kDescending;
                // The direction is part of the row's text, so the lists are rebuilt, and the row
                // is selected again for further clicks.
                ShowLists();
                SetItemSelection(kSort, row);
            }
            return TRUE;
        }
        default:
            break;
        }
    }
    return SQLBasePage::OnCommand(wParam, lParam);
}

// The sheet.

SQLQueryProSheet::SQLQueryProSheet(const unistring& dataSource, unistring& statement,
                                   Quarn::OVSimpleODBC& connection, bool testOnOK)
    : COVPropertySheet(XGetResString(329, kCaptionText) + u" \"" + dataSource + u"\""), mStatement(statement),
      mText(statement), mConnection(connection), mTestOnOK(testOnOK), mQuote(connection.GetQuoteChar()),
      mSelect(std::make_unique<SQLSelectPage>(*this)), mWhere(std::make_unique<SQLWherePage>(*this)),
      mOrderBy(std::make_unique<SQLOrderByPage>(*this)) {
    // The order sets the page numbers used elsewhere: SetActivePage(0) means SELECT and
    // SetActivePage(1) means WHERE.
    AddPage(mSelect.get());
    AddPage(mWhere.get());
    AddPage(mOrderBy.get());
}

SQLQueryProSheet::~SQLQueryProSheet() = default;

const std::vector<OVODBCTables::Table>& SQLQueryProSheet::GetTables() {
    // Read on first use, so a sheet needs its filter before a page opens. The flag is set ahead of
    // the read, so a source that lists nothing is not asked again by every page.
    if (!mTablesRead) {
        mTablesRead = true;
        // A source that cannot list them leaves the list empty.
        OVODBCTables tables(mConnection, mTableFilter);
        mTables = tables.GetTables();
        // Sorted by the bare name, so tables of one name in different schemas stand together, in
        // the order the source gave them.
        std::ranges::stable_sort(mTables, LessIgnoringCase, &OVODBCTables::Table::name);
    }
    return mTables;
}

void SQLQueryProSheet::EnableOK(bool enable) {
    // A page may update its buttons while there is no frame; the call then does nothing.
    if (m_pFrame)
        if (CWnd* ok = m_pFrame->GetDlgItem(IDOK)) ::EnableWindow(ok->m_hWnd, enable);
}

void SQLQueryProSheet::PressSheetButton(int id) {
    if (m_pFrame) m_pFrame->PressButton(id);
}

// Asks about a criterion that was set up on the WHERE page but not inserted. False keeps the sheet
// open.
bool SQLQueryProSheet::ConfirmPendingCriteria() {
    if (mWhere->GetSheet() && mWhere->IsPending()) {
        // The WHERE page is brought to the front first, so the user sees the criterion the
        // question is about.
        if (GetActivePage() != mWhere.get()) SetActivePage(1);
        XSaveChangesDialog question;
        const int answer = question.DoModal();
        if (answer == IDCANCEL) return false;
        // InsertCriterion changes the sheet's text, so this has to happen before the query is
        // tested and handed over.
        if (answer == IDOK) mWhere->InsertCriterion();
    }
    // An insert that stopped for a missing value keeps the sheet.
    return !mWhere->GetSheet() || mWhere->InsertSucceeded();
}

// Runs the statement against the source to see whether it is accepted. Blank text and what
// ProhibitedSQL catches are refused before anything is sent.
bool SQLQueryProSheet::TestQuery() {
    if (IsBlankText(mText)) {
        ShowErrorAlert(DBError(kNoSelectStatement));
        return false;
    }
    if (Quarn::ProhibitedSQL(mText)) {
        ShowErrorAlert(DBError(kProhibitedStatement));
        return false;
    }
    const DBError error = mConnection.ExecuteDirect(mText, -1);
    // The rows are not wanted. The cursor is closed after success and failure alike, so the
    // connection is free for the next statement; the error was taken before.
    mConnection.CloseCursor();
    if (error.IsError()) {
        ReportError(error);
        return false;
    }
    return true;
}

// Every step may stop the closing. The active page comes first because it hands over its text, and
// the test comes after the pending criterion so that it runs the statement as it will be returned.
void SQLQueryProSheet::OnOK() {
    if (CPropertyPage* page = GetActivePage())
        if (auto* base = dynamic_cast<SQLBasePage*>(page); base && !base->OnKillActive()) return;
    if (!ConfirmPendingCriteria()) return;
    if (mTestOnOK && !TestQuery()) return;
    // The working text replaces the statement here alone, so a cancelled sheet leaves it as it
    // was.
    mStatement = mText;
    COVPropertySheet::OnOK();
}

// The question at OK.

BOOL XSaveChangesDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kDontInsert && HIWORD(wParam) == BN_CLICKED) {
        // The button's own id becomes the answer, so ConfirmPendingCriteria can tell it from OK
        // and Cancel and go on without inserting.
        EndDialog(kDontInsert);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

// The values list.

ODBCValuesListDialog::ODBCValuesListDialog(Quarn::OVSimpleODBC& connection, const unistring& schema,
                                           const unistring& table, const unistring& column)
    : COVDialog(kTemplate), mConnection(connection), mSchema(schema), mTable(table), mColumn(column) {}

BOOL ODBCValuesListDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    const unistring reference = ODBCXSqlString::ColumnReference(mTable, mColumn, mConnection.GetQuoteChar());
    unistring label = GetCtlText(kLabel);
    // The label text holds ^0 where the quoted column reference belongs; a label without the mark
    // stays as it is.
    if (const size_t at = label.find(u"^0"); at != unistring::npos) label.replace(at, 2, reference);
    SetCtlText(kLabel, label);
    // A failed read is reported, but the dialog still opens with whatever values were read.
    if (DBError error = Quarn::OVODBCValueList::Read(mConnection, mSchema, mTable, mColumn, mValues); error.IsError())
        ReportError(error);
    FillList(*this, kList, mValues);
    GotoDlgCtrl(kList);
    return result;
}

BOOL ODBCValuesListDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A double click on a value counts as OK; without a selected row it is left to the base class.
    if (LOWORD(wParam) == kList && HIWORD(wParam) == kListDoubleClicked && GetItemSelection(kList) >= 0) {
        OnOK();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void ODBCValuesListDialog::OnOK() {
    // No value picked hands back an empty one.
    const int row = GetItemSelection(kList);
    // The row is checked against mValues, which was filled in the list's order. OnValues takes the
    // empty value as a choice too and empties the field with it.
    mValue = row >= 0 && static_cast<size_t>(row) < mValues.size() ? mValues[static_cast<size_t>(row)] : unistring();
    EndDialog(IDOK);
}
