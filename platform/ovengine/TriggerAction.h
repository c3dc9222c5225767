#pragma once

namespace Quarn {

class OVWindowModel;

/// What a script trigger interrupted, to be done again after the trigger's
/// script: the program makes one when the engine answers 3000 and hands it to
/// the script runtime, which performs it on the window and then deletes it.
class TriggerAction {
public:
    virtual ~TriggerAction() = default;
    virtual void PerformAction(OVWindowModel& window) = 0;
};

} // namespace Quarn
