#pragma once

/// What the managed-dialog bridge asks of the application: registry root,
/// resource texts and dialog positions. The application hands one over at start.
class CAppServices {
public:
    virtual ~CAppServices() = default;
};

void SetInteropAppServices(CAppServices* services);
CAppServices* GetInteropAppServices();
