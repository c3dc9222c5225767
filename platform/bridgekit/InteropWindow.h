#pragma once

#include "bridgekit/WPFCDialog.h"

/// A managed window that a native caller runs modally through a wrapper; it
/// is always shown as a managed window.
class InteropWindow : public WPFCDialog {
public:
    explicit InteropWindow(UINT templateId = 0, CWnd* parent = nullptr) : WPFCDialog(templateId, parent) {}
    bool IsWPF() const override { return true; }
};
