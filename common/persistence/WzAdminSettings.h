#pragma once
// The advanced capture settings file ("AdvSet.ini"): per capture mode the light, filter,
// aperture, binning and exposure, plus the instrument's common switches, the filter wheel's
// colours and the lens layer positions. Read and written as a whole admin settings map or one
// key at a time; every call opens the file afresh.
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace WzAdminSettings {

// The built-in settings (used when the file does not exist yet).
QVariantMap defaults();

// The file as an admin settings map. A key the file lacks, or holds in a form that cannot be
// read (a hand-edited word where a number belongs), takes its built-in default. Filter colours and
// wavelengths are texts, as the file holds them.
QVariantMap read(const QString &path);

// Writes the keys present in `params` (a missing mode, key or list leaves the file's value alone).
// Only filter positions 0..7 exist. False, with a warning, when the file cannot be written.
bool write(const QString &path, const QVariantMap &params);

bool writeValue(const QString &path, const QString &key, const QVariant &value);
// The stored value (comma lists as text), or `defaultValue` when the key is missing.
QVariant readValue(const QString &path, const QString &key, const QVariant &defaultValue);

} // namespace WzAdminSettings
