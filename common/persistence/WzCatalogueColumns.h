#pragma once
// The image info map of the catalogue: its keys, their columns and how each is read back.
// This table is the only source of column names in catalogue statements; keys of a caller's map
// are looked up in it, never put into SQL text.
#include "WzPersistenceProfile.h"

#include <QMap>
#include <QString>

namespace WzCatalogueColumns {

struct Column {
    const char *key;    // image info map key
    const char *column; // images table column
    bool integer;       // read back as a 32-bit integer (NULL gives 0); else the stored value
};

// In the fixed order of saves and reads; imageFile first.
extern const Column kColumns[];
extern const int kColumnCount;

// How many leading entries of kColumns the program's map has (the analysis map stops at openedLight).
int mapColumnCount(WzPersistenceProfile::Program program);

// Columns added to the images table after its first version, name -> declared type, sorted by name.
QMap<QString, QString> addedColumns(WzPersistenceProfile::Program program);

} // namespace WzCatalogueColumns
