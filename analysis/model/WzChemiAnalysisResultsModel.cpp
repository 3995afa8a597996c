/*
 * Exposes a list of integer columns as a table whose cells are read through one role per column
 * rather than through the column index. The row count is the length of the longest column. Shorter
 * columns answer an empty value for their missing rows.
 */
#include "WzChemiAnalysisResultsModel.h"

WzChemiAnalysisResultsModel::WzChemiAnalysisResultsModel(QObject *parent) : QAbstractTableModel(parent) {}

void WzChemiAnalysisResultsModel::setGrays(const QVariantList &grays)
{
    // The data changes only inside the reset, so views never read it half-replaced.
    beginResetModel();
    if (grays != m_grays)
        m_grays = grays;
    endResetModel();
    // graysChanged is emitted on every call, even when the list was already equal.
    emit graysChanged();
}

int WzChemiAnalysisResultsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    int rows = 0;
    for (const QVariant &column : m_grays)
        rows = qMax(rows, column.toList().size());
    return rows;
}

int WzChemiAnalysisResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grays.size();
}

QVariant WzChemiAnalysisResultsModel::data(const QModelIndex &index, int role) const
{
    // The index's column is ignored: the role alone picks the column, e.g. role 258 reads column
    // 2.
    if (!index.isValid() || role < kFirstColumnRole)
        return QVariant();
    const int column = role - kFirstColumnRole;
    if (column >= m_grays.size())
        return QVariant();
    const QVariantList values = m_grays.at(column).toList();
    if (index.row() < 0 || index.row() >= values.size())
        return QVariant();
    // Each entry is converted with toInt, so a value that is not a number reads as 0.
    return values.at(index.row()).toInt();
}

QHash<int, QByteArray> WzChemiAnalysisResultsModel::roleNames() const
{
    QHash<int, QByteArray> roles;
    for (int c = 0; c < m_grays.size(); ++c)
        roles.insert(kFirstColumnRole + c, QByteArrayLiteral("column") + QByteArray::number(c));
    return roles;
}
