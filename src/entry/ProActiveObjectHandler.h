#pragma once

class OVDocWindow;

/// The field-entry side of a document window's views: what the active-object
/// view asks of field entry goes through it. Field entry's own work fills it.
class ProActiveObjectHandler {
public:
    explicit ProActiveObjectHandler(OVDocWindow& window) : mWindow(window) {}
    ProActiveObjectHandler(const ProActiveObjectHandler&) = delete;
    ProActiveObjectHandler& operator=(const ProActiveObjectHandler&) = delete;

    OVDocWindow& GetWindow() const { return mWindow; }

private:
    OVDocWindow& mWindow;
};
