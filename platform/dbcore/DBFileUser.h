#pragma once

#include "basekit/RefCountedObj.h"

namespace Quarn {

/// One open file as the session sees it. The session's file-user list and the
/// windows of the file hold references; the file closes with the last one.
class DBFileUser : public RefCountedObj {};

} // namespace Quarn
