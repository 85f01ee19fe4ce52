#pragma once
// Single tables of the company schema in a scratch database, for suites that need a few tables
// rather than a whole company.
#include <QStringList>

#include "RawOdbc.h"

namespace telvar::test {

// Creates each named table that is still missing, as the schema files define it. Foreign keys may
// point at tables left out: the connection keeps its foreign key checks off from then on, so it
// can fill the tables freely. Throws when a name is not a table of the schema.
void createSchemaTables(RawOdbc& raw, const QStringList& tables);

}  // namespace telvar::test
