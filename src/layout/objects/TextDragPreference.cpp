/*
 * Keeps one process-wide callback and calls it on each query, so the answer follows the preference
 * without the callback being installed again.
 */
#include "layout/objects/TextDragPreference.h"

#include <utility>

namespace {

std::function<bool()>& DraggingSource() {
    static std::function<bool()> source;
    return source;
}

} // namespace

void SetTextDraggingSource(std::function<bool()> source) {
    DraggingSource() = std::move(source);
}

bool IsTextDraggingAllowed() {
    const std::function<bool()>& source = DraggingSource();
    return source && source();
}
