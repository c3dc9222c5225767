#include "layoutmode/views/GuideViewManager.h"

void GuideViewManager::CollectGuidePositions(std::vector<double>&, std::vector<double>&) const {
    // No layout or window keeps guide lines yet: there is nothing to add.
}
