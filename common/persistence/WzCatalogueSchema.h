#pragma once
// Versioned schema of the catalogue. The version lives in SQLite's user_version; databases of
// older program versions carry 0 and may already have some of the later columns, so every step
// checks before it changes anything and can run again after a failure.
//   1  the images and options tables
//   2  the columns added to images over time (only those missing)
//   3  an index on images.image_file (older programs read such a file unchanged)
//   4  image_file values stored as file URLs become local paths
//   5  the columns of step 2 added since (capture_note)
// A new version appends one step; no step ever drops or retypes a column.
#include "WzPersistenceProfile.h"

#include <QSqlDatabase>
#include <QString>

namespace WzCatalogueSchema {

int currentVersion();

// The stored version, or -1 when it cannot be read (not a database, unreadable file).
int storedVersion(QSqlDatabase &db, QString *error = nullptr);

// Runs the steps from the stored version up to the current one, each in its own transaction.
// A step that fails leaves the version where it was (it is tried again at the next open) and ends
// the upgrade. Returns false only when the stored version cannot be read.
bool upgrade(QSqlDatabase &db, WzPersistenceProfile::Program program, QString *error = nullptr);

} // namespace WzCatalogueSchema
