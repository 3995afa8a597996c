#pragma once
// Test support for the instrument object: a private data folder (catalogue and ini file) and a
// WzMcuQml wired to a given USB backend whose commands are recorded in order.
#include "TempDataHome.h"
#include "WzIniSetting.h"
#include "WzMcuQml.h"

#include <QSettings>
#include <QStringList>
#include <QtTest>

#include <memory>

// Writes "Cmd/key" into the program's ini file.
inline void setIni(const QString &key, const QVariant &value)
{
    QSettings ini(WzIniSetting().iniPath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Cmd/") + key, value);
    ini.sync();
}

// The instrument object on a backend, with every command it queues (and chosen signals) recorded
// in one list, so their order can be checked.
class McuRig : public QObject {
    Q_OBJECT
public:
    explicit McuRig(std::shared_ptr<UsbBackend> backend)
        : mcu(std::make_unique<WzMcuQml>())
    {
        mcu->setBackendForTest(std::move(backend));
        mcu->setCommandObserverForTest([this](const QString &cmd) { log.append(cmd); });
        connect(mcu.get(), &WzMcuQml::doorOpened, this, [this] { log.append(QStringLiteral("<doorOpened>")); });
        connect(mcu.get(), &WzMcuQml::lightSwitched, this, [this](const QString &type, bool on) {
            switched.append(type + (on ? QStringLiteral(":on") : QStringLiteral(":off")));
        });
        connect(mcu.get(), &WzMcuQml::error, this, [this](const QString &msg) { errors.append(msg); });
        connect(mcu.get(), &WzMcuQml::response, this, [this](const QString &line) { responses.append(line); });
    }

    // The object goes first: its shutdown still reports to the lists below.
    ~McuRig() override { mcu.reset(); }

    // init() and open the first listed device; true when connected.
    bool connect_()
    {
        QSignalSpy listed(mcu.get(), &WzMcuQml::devicesChanged);
        mcu->init();
        if (!QTest::qWaitFor([&] { return listed.count() > 0 && !mcu->devices().isEmpty(); }, 5000))
            return false;
        const QJsonObject first = mcu->devices().at(0).toObject();
        mcu->openDevice(first.value("bus").toInt(), first.value("address").toInt());
        return QTest::qWaitFor([this] { return mcu->connected(); }, 5000);
    }
    // Waits until the worker has run everything queued so far (it answers in order; closing an id
    // that was never open touches no device).
    bool fence()
    {
        const int before = responses.count(QStringLiteral("close_device,{\n}\n"));
        mcu->exec(QStringLiteral("close_device,4294967295"));
        return QTest::qWaitFor([&] { return responses.count(QStringLiteral("close_device,{\n}\n")) > before; }, 5000);
    }
    // Commands queued since the last call.
    QStringList takeLog()
    {
        const QStringList out = log;
        log.clear();
        return out;
    }
    bool waitResponse(const QString &prefix, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] {
            for (const QString &r : responses)
                if (r.startsWith(prefix))
                    return true;
            return false;
        }, timeoutMs);
    }

    std::unique_ptr<WzMcuQml> mcu;
    QStringList log;
    QStringList switched;
    QStringList errors;
    QStringList responses;
};
