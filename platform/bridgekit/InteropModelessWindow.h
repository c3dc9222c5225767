#pragma once

#include "bridgekit/InteropWindow.h"

/// A managed window that stays up beside the window it serves while the user
/// goes on working there (a palette): made once, then shown and hidden. Its
/// close box and Escape hide it; it goes with its owner or its destruction.
/// On the desktop it is a desktop dialog that holds nothing back; headless it
/// is a top-level window of its own, drawn beside the window it serves.
class InteropModelessWindow : public InteropWindow {
public:
    explicit InteropModelessWindow(UINT templateId = 0, CWnd* parent = nullptr) : InteropWindow(templateId, parent) {}
    ~InteropModelessWindow() override;

    /// Makes the window (hidden) over its template, owned by `owner`, and
    /// initialises it; false when the template cannot be made.
    bool Create(HWND owner);
    /// Shows it without taking the keyboard from the window the user works
    /// in, or hides it.
    void SetVisible(bool visible);
    bool IsVisible() const;
    /// Whether it holds the keyboard.
    bool IsActive() const;
    HWND GetDialogWindowPtr() const { return m_hWnd; }
    /// Whether the desktop shows it to a person (headless, nobody sees it).
    bool HasDesktopFace() const { return mFaceShown; }

    /// Return in a palette ends nothing: it stays up until its close box.
    void OnOK() override {}
    void OnCancel() override;

private:
    // Placed beside its owner, and its desktop face made, the first time it shows.
    bool mPlaced{false};
    bool mFaceShown{false};
};
