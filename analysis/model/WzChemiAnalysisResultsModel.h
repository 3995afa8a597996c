#pragma once
// Table model of integer columns for chemiluminescence results (QML module
// "WzAnalysisResultsModel" 1.0): `grays` is a list of columns, each a list of integers. Role
// "column<c>" (256 + c) reads column c at the index's row.
#include <QAbstractTableModel>
#include <QVariantList>

class WzChemiAnalysisResultsModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(QVariantList grays READ grays WRITE setGrays NOTIFY graysChanged)
public:
    static constexpr int kFirstColumnRole = Qt::UserRole; // 256

    explicit WzChemiAnalysisResultsModel(QObject *parent = nullptr);

    QVariantList grays() const { return m_grays; }
    void setGrays(const QVariantList &grays);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void graysChanged();

private:
    QVariantList m_grays;
};
