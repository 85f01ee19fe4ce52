#include "Drivers.h"
#include "LibraryRegistration.h"

// The connection object needs the MariaDB driver registered with the driver manager.
extern "C" int DllRegisterServer() {
    const int version = telvar::registration::checkVersion(TELVAR_VERSION);
    if (version != telvar::registration::Ok) return version;
    return telvar::ado::mariaDbDriverKnown() ? telvar::registration::Ok : telvar::registration::MissingRuntime;
}
extern "C" int DllUnregisterServer() { return telvar::registration::Ok; }
