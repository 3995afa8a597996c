/*
 * Exposes gel results to QML as a table: m_grays holds one list per lane, each lane a list of band
 * maps, so columnCount is the lane count and rowCount the longest lane. data ignores the index's
 * column and takes the lane from the role, then formats that band into a map of strings. setGrays
 * resets the whole model, while options is only stored and announced.
 */
#include "WzGelAnalysisResultsModel.h"

#include <QLocale>

WzGelAnalysisResultsModel::WzGelAnalysisResultsModel(QObject *parent) : QAbstractTableModel(parent) {}

void WzGelAnalysisResultsModel::setGrays(const QVariantList &grays)
{
    // The reset and graysChanged happen even when the new list equals the old one.
    beginResetModel();
    if (grays != m_grays)
        m_grays = grays;
    endResetModel();
    emit graysChanged();
}

void WzGelAnalysisResultsModel::setOptions(const QVariantMap &options)
{
    if (options != m_options)
        m_options = options;
    emit optionsChanged();
}

int WzGelAnalysisResultsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    int rows = 0;
    // E.g. lanes with 3 and 5 bands give 5 rows; rows past the end of a shorter lane return an
    // invalid QVariant.
    for (const QVariant &lane : m_grays)
        rows = qMax(rows, lane.toList().size());
    return rows;
}

int WzGelAnalysisResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grays.size();
}

QVariant WzGelAnalysisResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role < kFirstColumnRole)
        return QVariant();
    // E.g. role 258 reads lane 2.
    const int column = role - kFirstColumnRole;
    if (column >= m_grays.size())
        return QVariant();
    const QVariantList bands = m_grays.at(column).toList();
    if (index.row() < 0 || index.row() >= bands.size())
        return QVariant();
    const QVariantMap band = bands.at(index.row()).toMap();
    // The default locale is the system one unless the program chose its language.
    const QLocale locale;
    QVariantMap cell;
    cell.insert(QStringLiteral("grayAmount"), locale.toString(band.value(QStringLiteral("grayAmount")).toULongLong()));
    const auto mq = band.constFind(QStringLiteral("molecularQuantity"));
    if (mq != band.constEnd() && mq->toFloat() != 0.0f)
        cell.insert(QStringLiteral("molecularQuantity"), locale.toString(mq->toDouble(), 'f', 2));
    cell.insert(QStringLiteral("grayPercentStr"), band.value(QStringLiteral("grayPercentStr")).toString());
    cell.insert(QStringLiteral("contentStr"), band.value(QStringLiteral("contentStr")).toString());
    return cell;
}

QHash<int, QByteArray> WzGelAnalysisResultsModel::roleNames() const
{
    QHash<int, QByteArray> roles;
    // All 100 roles are named whatever the lane count, so a lane past column99 cannot be read by
    // name.
    for (int c = 0; c < kColumnRoles; ++c)
        roles.insert(kFirstColumnRole + c, QByteArrayLiteral("column") + QByteArray::number(c));
    return roles;
}
