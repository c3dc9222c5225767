#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IView;

/// The control patterns a view may offer assistive tools beside what every
/// view tells them (IAutomationElement): a view answers a pattern's requests
/// only when it implements the pattern.

/// A view that does something when used: a button.
class IAutomationInvokePattern {
public:
    virtual ~IAutomationInvokePattern() = default;
    /// False when the view refused (a locked object, a button that passes
    /// its clicks on).
    virtual bool Automation_Invoke() = 0;
};

/// A view that is on, off or neither: a check box, a toggle button.
class IAutomationTogglePattern {
public:
    virtual ~IAutomationTogglePattern() = default;
    /// 0 off, 1 on, 2 neither.
    virtual int32_t Automation_GetToggleState() const = 0;
};

/// A view that shows a value as text and may take a new one: a field.
class IAutomationValuePattern {
public:
    virtual ~IAutomationValuePattern() = default;
    virtual std::string Automation_GetValue() = 0;
    virtual bool Automation_IsReadOnly() = 0;
    /// False, with nothing changed, when the view is read-only or the value
    /// was refused.
    virtual bool Automation_SetValue(const std::string& value) = 0;
};

/// A view that holds items of which some are chosen: a tab control.
class IAutomationSelectionPattern {
public:
    virtual ~IAutomationSelectionPattern() = default;
    virtual std::vector<IView*> Automation_GetSelection() = 0;
    virtual bool Automation_IsSelectionRequired() const = 0;
    virtual bool Automation_CanSelectMultiple() const = 0;
};

/// One item that can be chosen: a tab panel.
class IAutomationSelectionItemPattern {
public:
    virtual ~IAutomationSelectionItemPattern() = default;
    virtual bool Automation_IsSelected() = 0;
    virtual bool Automation_Select() = 0;
    /// The view the item is chosen in; none when it stands alone.
    virtual IView* Automation_GetSelectionContainer() = 0;
};

/// Rows and columns of items: a list of related records.
class IAutomationGridPattern {
public:
    virtual ~IAutomationGridPattern() = default;
    virtual int64_t Automation_GetRowCount() const = 0;
    virtual int64_t Automation_GetColumnCount() const = 0;
    /// The item at a row and column counted from 0; none outside the grid.
    virtual IView* Automation_GetItem(int32_t row, int32_t column) = 0;
};

/// An item in rows and columns.
class IAutomationGridItemPattern {
public:
    virtual ~IAutomationGridItemPattern() = default;
    virtual int32_t Automation_GetGridRow() = 0;
    virtual int32_t Automation_GetGridColumn() = 0;
    virtual IView* Automation_GetContainingGrid() = 0;
};
