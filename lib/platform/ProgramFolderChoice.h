#pragma once
// How ProgramFolder::path() picks the folder: TELVAR_HOME when set, else the executable's folder;
// where no file can be made there (the program installed system-wide) the user's data folder
// "TelvarSQL" (XDG), created on first use with the tips found beside the program. Each folder is
// probed once per process.
#include <QString>

namespace telvar {

QString chooseProgramFolder(const QString& home, const QString& exeFolder);

} // namespace telvar
