#pragma once

#include <cstdint>
#include <string>

/// What a view tells assistive tools of itself: its kind (the view types of
/// the view system, 2 a button, 24 a group of controls), whether it can be
/// used, whether it is left out of what they see, its title for the user and
/// the name tools find it by.
class IAutomationElement {
public:
    virtual ~IAutomationElement() = default;
    virtual int32_t Automation_GetViewType() const = 0;
    virtual bool Automation_IsEnabled() const { return true; }
    virtual bool Automation_IsIgnored() const = 0;
    virtual std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const = 0;
    virtual std::string Automation_GetAutomationIdentificationAsUTF8String() const = 0;
    /// Whether a tool may move the keyboard focus to the view, whether the view
    /// has it, and the move itself (false when the view did not take it).
    virtual bool Automation_CanReceiveKeyboardFocus() const { return false; }
    virtual bool Automation_HasFocus() { return false; }
    virtual bool Automation_SetFocus() { return false; }
};
