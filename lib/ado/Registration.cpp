/*
 * Registering returns the version check's result; unregistering does nothing but return Ok.
 */
#include "LibraryRegistration.h"

extern "C" int DllRegisterServer() { return telvar::registration::checkVersion(TELVAR_VERSION); }
extern "C" int DllUnregisterServer() { return telvar::registration::Ok; }
