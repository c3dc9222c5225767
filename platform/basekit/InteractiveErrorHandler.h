#pragma once

namespace Quarn {

class Error;

/// Handed to an operation that may meet an error the user can settle (a lock
/// held by someone else, a value that fails its field's rules): the operation
/// gives the error to Process, which may ask the user and change it, and
/// goes on with what is left of it. The base settles nothing.
class InteractiveErrorHandler {
public:
    InteractiveErrorHandler() = default;
    InteractiveErrorHandler(const InteractiveErrorHandler&) = delete;
    InteractiveErrorHandler& operator=(const InteractiveErrorHandler&) = delete;
    virtual ~InteractiveErrorHandler() = default;

    virtual void Process(Error& /*error*/) {}
};

} // namespace Quarn
