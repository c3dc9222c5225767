#pragma once

#include <cstdint>

/// The control patterns a view may offer assistive tools beside what every
/// view tells them (IAutomationElement): a view answers a pattern's requests
/// only when it implements the pattern.

/// A view that does something when used: a button.
class IAutomationInvokePattern {
public:
    virtual ~IAutomationInvokePattern() = default;
    virtual void Automation_Invoke() = 0;
};

/// A view that is on, off or neither: a check box, a toggle button.
class IAutomationTogglePattern {
public:
    virtual ~IAutomationTogglePattern() = default;
    /// 0 off, 1 on, 2 neither.
    virtual int32_t Automation_GetToggleState() const = 0;
};
