#pragma once
#include <QString>
// What the driver manager knows of the database drivers installed.

namespace telvar::ado {

// Whether a MariaDB (or MySQL-compatible) driver is registered with unixODBC.
bool mariaDbDriverKnown();

// The MariaDB driver the Debian package depends on, as it registers itself with unixODBC.
inline constexpr char kMariaDbDriver[] = "MariaDB Unicode";

// The driver a connection text's name stands for: itself when unixODBC knows it; a MySQL driver
// name of older connection texts that it does not know stands for the MariaDB driver.
QString usableDriver(const QString& name);

}  // namespace telvar::ado
