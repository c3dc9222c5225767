#include "docwindow/DocWindowOperations.h"

#include "win/WinUser.h"

#include <iterator>

void DocWindowOperations::UpdateScreenScale() {
    mScreenScale = double(GetDpiForSystem()) / 96.0;
}

namespace {
constexpr float kZoomSteps[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f};
constexpr double kMaxScaledZoom = 4.0;
} // namespace

float DocWindowOperations::GetMaxZoom() const {
    float largest = kZoomSteps[0];
    for (float step : kZoomSteps)
        if (step * mScreenScale <= kMaxScaledZoom + 1e-9) largest = step;
    return largest;
}

void DocWindowOperations::ZoomIn() {
    for (float step : kZoomSteps) {
        if (step > mZoom + 1e-6f && step <= GetMaxZoom()) {
            SetZoom(step);
            return;
        }
    }
}

void DocWindowOperations::ZoomOut() {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < mZoom - 1e-6f) {
            SetZoom(*it);
            return;
        }
    }
}

void DocWindowOperations::ToggleZoom() {
    SetZoom(mZoom != 1.0f ? 1.0f : mPreviousZoom);
}

void DocWindowOperations::ScrollByKinds(int32_t horizontal, int32_t vertical, int32_t amount) {
    mScrollRequests.push_back({horizontal, vertical, amount});
}

bool DocWindowOperations::HandleKey(const ViewEvent&) {
    // Preview's page keys come with printing and preview.
    return false;
}
