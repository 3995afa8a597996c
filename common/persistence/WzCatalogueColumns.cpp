/*
 * Holds the table that maps each image info key to its images column, with a flag for integer
 * read-back. It also derives from the program how many leading entries a map uses and which
 * columns the schema upgrade adds. Statements that list columns take the names from here.
 */
#include "WzCatalogueColumns.h"

namespace WzCatalogueColumns {

// The order is fixed: index 0 (imageFile) is the row key, and the first 16 entries form the
// analysis program's map.
const Column kColumns[] = {
    {"imageFile", "image_file", false},
    {"imageThumbFile", "image_thumb_file", false},
    {"imageWhiteFile", "image_white_file", false},
    {"imageSource", "image_source", true},
    {"createDate", "create_date", false},
    {"updateDate", "update_date", false},
    {"captureDate", "capture_date", false},
    {"exposureMs", "exposure_ms", true},
    {"sampleName", "sample_name", false},
    {"grayLow", "gray_low", true},
    {"grayHigh", "gray_high", true},
    {"grayMax", "gray_max", true},
    {"grayMin", "gray_min", true},
    {"groupId", "group_id", true},
    {"imageInvert", "image_invert", true},
    {"openedLight", "opened_light", false},
    // The analysis program's map ends here.
    {"grayLowMarker", "gray_low_marker", true},
    {"grayHighMarker", "gray_high_marker", true},
    {"colorChannel", "color_channel", true},
    {"palette", "palette", false},
    {"isDeleted", "is_deleted", true},
    // What went wrong with a capture that was kept all the same (for example "doorOpened").
    {"captureNote", "capture_note", false},
};
// Computed from the array, so an entry appended at the end enlarges the capture map with no other
// change.
const int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

// 16 counts the entries from imageFile through openedLight. Any other program gets all 22 entries.
int mapColumnCount(WzPersistenceProfile::Program program)
{
    return program == WzPersistenceProfile::Program::Analysis ? 16 : kColumnCount;
}

// Both programs get these five columns. binning, camera_temperature and machine_sn have no
// kColumns entry, so RowReader never puts them into a map. QMap keeps the keys sorted, so the
// columns are added in alphabetical order.
QMap<QString, QString> addedColumns(WzPersistenceProfile::Program program)
{
    QMap<QString, QString> columns{
        {QStringLiteral("binning"), QStringLiteral("int")},
        {QStringLiteral("camera_temperature"), QStringLiteral("real")},
        {QStringLiteral("image_invert"), QStringLiteral("int")},
        {QStringLiteral("machine_sn"), QStringLiteral("text")},
        {QStringLiteral("opened_light"), QStringLiteral("text")},
    };
    // Only the capture program adds the six columns that follow openedLight in kColumns.
    if (program == WzPersistenceProfile::Program::Capture) {
        columns.insert(QStringLiteral("color_channel"), QStringLiteral("int"));
        columns.insert(QStringLiteral("gray_high_marker"), QStringLiteral("int"));
        columns.insert(QStringLiteral("gray_low_marker"), QStringLiteral("int"));
        columns.insert(QStringLiteral("is_deleted"), QStringLiteral("int"));
        columns.insert(QStringLiteral("palette"), QStringLiteral("text"));
        columns.insert(QStringLiteral("capture_note"), QStringLiteral("text"));
    }
    return columns;
}

} // namespace WzCatalogueColumns
