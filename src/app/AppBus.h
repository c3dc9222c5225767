#pragma once

#include <string>

/// The program's place on the user's session bus: the connection, the
/// instance's well-known name and the paths of its objects.
namespace AppBus {

constexpr const char* kRootPath = "/org/orvel/Orvel";
constexpr const char* kDocumentsPath = "/org/orvel/Orvel/Documents";
constexpr const char* kInstanceInterface = "org.orvel.Orvel.Instance";
constexpr const char* kApplicationInterface = "org.orvel.Orvel.Application";
constexpr const char* kDocumentsInterface = "org.orvel.Orvel.Documents";
constexpr const char* kDocumentInterface = "org.orvel.Orvel.Document";
/// The longest command line one start hands over, in bytes of UTF-8.
constexpr size_t kMaxHandOverBytes = 64 * 1024;

/// Connects once; without a session bus the program says so once in its log
/// and goes on without one (no single-instance check, no automation).
bool Connect();
/// Leaves the bus: the name and every published object go with the connection.
void Disconnect();
/// The instance's well-known name: the instance name and the engine's default
/// extension, as the bus allows them (org.orvel.Orvel.OVPRO14_0RUNTIME_ovp12).
std::string InstanceName(const std::u16string& instance, const std::u16string& extension);
/// The interfaces' description (src/app/bus/org.orvel.Orvel.xml).
const char* InterfaceXml();

} // namespace AppBus
