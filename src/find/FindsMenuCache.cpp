#include "find/FindsMenuCache.h"
