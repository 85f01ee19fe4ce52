#pragma once
// What the driver manager knows of the database drivers installed.

namespace telvar::ado {

// Whether a MariaDB (or MySQL-compatible) driver is registered with unixODBC.
bool mariaDbDriverKnown();

}  // namespace telvar::ado
