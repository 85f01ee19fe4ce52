/*
 * Accepts a caller only when its version text equals TELVAR_VERSION exactly, null counting as a
 * mismatch; the DLL entry points just return Ok.
 */
#include "LibraryRegistration.h"

#include <cstring>

namespace telvar::registration {

int checkVersion(const char* builtAs) {
    return builtAs && std::strcmp(builtAs, TELVAR_VERSION) == 0 ? Ok : VersionMismatch;
}

}  // namespace telvar::registration

extern "C" int DllRegisterServer() { return telvar::registration::Ok; }
extern "C" int DllUnregisterServer() { return telvar::registration::Ok; }
