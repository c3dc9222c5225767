#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

/// The user's session bus: a name that marks the one running instance, methods
/// called on another process's objects, and objects of this process that other
/// programs of the same user call. Calls arrive on the UI thread, when the
/// message pump waits (the desktop's main loop, or the headless pump's idle turn).
namespace SessionBus {

/// An object's path on the bus, as a value of its own type.
struct ObjectPath {
    std::string path;
    bool operator==(const ObjectPath&) const = default;
};

/// The few kinds of value the program sends and receives.
using Value = std::variant<bool, int32_t, uint32_t, double, std::string, std::vector<std::string>, ObjectPath,
                           std::vector<ObjectPath>>;

struct Call {
    std::string objectPath;
    std::string interfaceName;
    std::string member;
    std::vector<Value> args;
};

/// A method's answer: its out values, or an error with a D-Bus error name.
struct Reply {
    std::vector<Value> values;
    std::string errorName;
    std::string errorMessage;

    bool IsError() const { return !errorName.empty(); }
    static Reply Failure(std::string name, std::string message) {
        Reply r;
        r.errorName = std::move(name);
        r.errorMessage = std::move(message);
        return r;
    }
};

using MethodHandler = std::function<Reply(const Call&)>;
/// A property's value; none when the object has no such property now.
using PropertyGetter = std::function<std::optional<Value>(const std::string& objectPath,
                                                          const std::string& interfaceName,
                                                          const std::string& property)>;

/// Connects to the bus named by DBUS_SESSION_BUS_ADDRESS. Without one (or when
/// it cannot be reached) there is no bus: false, with the reason. The bus is
/// never started on the program's behalf.
bool Connect(std::string& error);
bool IsConnected();
void Disconnect();

enum class NameRequest { kOwned, kOwnedElsewhere, kFailed };
/// Asks for a well-known name, without queueing behind its owner.
NameRequest RequestName(const std::string& name);
/// Whether a name is owned by some connection.
bool HasOwner(const std::string& name);

/// Calls a method of another connection's object and waits for its answer.
Reply CallMethod(const std::string& busName, const std::string& objectPath, const std::string& interfaceName,
                 const std::string& member, const std::vector<Value>& args, int timeoutMs = -1);

/// Publishes an object with the named interfaces of the introspection XML (one
/// <node> element). Only callers of this user reach the handlers; anyone else
/// gets org.freedesktop.DBus.Error.AccessDenied. 0 when it could not be
/// published (an interface the XML lacks included).
unsigned ExportObject(const std::string& objectPath, const std::string& introspectionXml,
                      const std::vector<std::string>& interfaces, MethodHandler methods, PropertyGetter properties);
void UnexportObject(unsigned id);

/// The machine's sleep as systemd-logind announces it on the system bus: a
/// delay inhibitor is held; before the machine sleeps `beforeSleep` runs, given
/// the seconds logind waits for it, and the inhibitor is let go so that it may;
/// after it wakes the inhibitor is taken again. False, with the reason, when
/// the system bus or logind is not there.
bool WatchSleep(std::function<void(int seconds)> beforeSleep, std::string& error);
void StopWatchingSleep();

/// Whether a text is a valid bus name or object path.
bool IsValidBusName(const std::string& name);
bool IsValidObjectPath(const std::string& path);

} // namespace SessionBus
