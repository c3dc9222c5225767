#include "layout/objects/ActiveTextView.h"
