#pragma once

#include "basekit/RefCountedObj.h"

namespace Quarn {

class OVWindowModel;
class ScriptStackElement;

/// A frame that runs a script of another file runs in a window of that file;
/// the window its caller ran in is kept for it and comes back when the frame
/// ends (TakeCallerWindow, which forgets it; `kept` false when none was).
void KeepCallerWindow(const ScriptStackElement& frame, OVWindowModel* window);
RefCountedObjPtr<OVWindowModel> TakeCallerWindow(const ScriptStackElement& frame, bool& kept);

} // namespace Quarn
