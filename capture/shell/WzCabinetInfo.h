#pragma once
// QML singleton "WzCabinetInfo" (module "WzCabinetInfo" 1.0): which side of the cabinet this run
// talks to, for the About box. The camera side is fixed at build time, the controller side by the
// USB backend setting read now.
#include <QObject>

class WzCabinetInfo : public QObject {
    Q_OBJECT
public:
    explicit WzCabinetInfo(QObject *parent = nullptr);

    Q_INVOKABLE static bool virtualCamera();
    Q_INVOKABLE static bool virtualController();
};
