#pragma once

namespace Quarn {

class OVWindowModel;

/// Work done to each window of a file or of the session in turn
/// (OVFileUser::ForEachWindowDo, OVSession::ForEachVisibleWindowDo).
class WindowForEachFunctor {
public:
    virtual ~WindowForEachFunctor() = default;
    virtual void operator()(OVWindowModel& window) = 0;
};

} // namespace Quarn
