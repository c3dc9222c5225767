#pragma once

#include "bridgekit/WPFCDialog.h"
#include "platkit/XWndView.h"

/// Platkit's property page, with the item access of XWndView.
class XPropertyPage : public WPFCPropertyPage, public XWndView {
public:
    XPropertyPage() : XWndView(static_cast<CDialog&>(*this)) {}
};
