#pragma once
#include <QString>

#include "RawOdbc.h"

namespace telvar::test {

// Drops a database the tests made, if it is there. When the server drops its tables but cannot
// remove the folder (error 1010, errno 39 "Directory not empty": a file there that is no table of
// it), the files left are removed from here, when the server's data folder is on this machine, and
// the drop is run again; their names go to standard error. Anything else throws as the drop did.
void dropDatabase(RawOdbc& admin, const QString& name);

}  // namespace telvar::test
