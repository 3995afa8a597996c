#pragma once
// QML singleton "WzControlsProfile" (module "WzControlsProfile" 1.0): what the shared controls need
// to know about the program they run in. One instance per engine, owned by that engine.
#include <QObject>
#include <QString>

class WzControlsProfile : public QObject {
    Q_OBJECT
    // True in the analysis program: its variants of the shared controls.
    Q_PROPERTY(bool analysis READ analysis CONSTANT)
    // Family of the interface font; empty means the platform's font (analysis program).
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
public:
    explicit WzControlsProfile(bool analysis, QObject *parent = nullptr);

    bool analysis() const { return m_analysis; }
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family);

signals:
    void fontFamilyChanged();

private:
    bool m_analysis;
    QString m_fontFamily;
};
