#pragma once

#include "basekit/Task.h"

/// The program's task handler: turns long operations into feedback and lets the
/// user abort them. One instance is the UI thread's default handler.
class OVTaskHandler : public Quarn::TaskHandler {
public:
    OVTaskHandler() = default;
};

/// The process-wide handler that the application installs at start-up.
extern OVTaskHandler sDefaultTaskHandler;
