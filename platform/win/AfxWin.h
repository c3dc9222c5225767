#pragma once

// The framework's window and application classes in one include, for code that
// uses most of them (the application object, frames).

#include "win/AfxApp.h"
#include "win/AfxCmdTarget.h"
#include "win/AfxFrameWnd.h"
#include "win/AfxObject.h"
#include "win/AfxRes.h"
#include "win/AfxWnd.h"
