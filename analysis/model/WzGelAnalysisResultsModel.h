#pragma once
// Table model of the gel results for QML (module "WzAnalysisResultsModel" 1.0): one column per
// lane, one row per band. QML reads a cell through the role of its column ("column0" …
// "column99"); the index's row selects the band. A cell is a map with "grayAmount" (digits
// grouped in the system locale), "molecularQuantity" (two decimals, only for a non-zero weight),
// "grayPercentStr" and "contentStr".
#include <QAbstractTableModel>
#include <QVariantList>
#include <QVariantMap>

class WzGelAnalysisResultsModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(QVariantList grays READ grays WRITE setGrays NOTIFY graysChanged)
    Q_PROPERTY(QVariantMap options READ options WRITE setOptions NOTIFY optionsChanged)
public:
    static constexpr int kFirstColumnRole = Qt::UserRole; // 256
    static constexpr int kColumnRoles = 100;

    explicit WzGelAnalysisResultsModel(QObject *parent = nullptr);

    QVariantList grays() const { return m_grays; }
    void setGrays(const QVariantList &grays);
    QVariantMap options() const { return m_options; }
    void setOptions(const QVariantMap &options);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void graysChanged();
    void optionsChanged();

private:
    QVariantList m_grays;
    QVariantMap m_options;
};
