#pragma once
// Every shared library of the project exports, with C linkage, the two entry points the installer
// looks up by name after writing it:
//   int DllRegisterServer();    0 when the library can work here, a failure code otherwise
//   int DllUnregisterServer();  nothing to undo: 0
// Register checks that the project libraries it loaded are of its own version (a folder that mixes
// versions fails) and that its run-time needs are met.
namespace telvar::registration {

using EntryPoint = int (*)();

constexpr int Ok = 0;
constexpr int VersionMismatch = -1;
constexpr int MissingRuntime = -2;

// Ok when `builtAs` is the version of the platform library loaded beside the caller.
int checkVersion(const char* builtAs);

}  // namespace telvar::registration
