#include "layoutmode/views/SelectionViewManager.h"
