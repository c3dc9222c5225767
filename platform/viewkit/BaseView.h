#pragma once

#include "viewkit/IView.h"

/// The base of ordinary views.
class BaseView : public IView {};

/// A view without children of its own making.
class CVBasic : public BaseView {};
