/*
 * Picks the USB backend from a text setting. parse() trims and lowercases the text, and treats
 * empty, "virtual" and "libusb" as known. configured() reads the environment variable and warns on
 * any other value. create() builds the matching backend, and name() gives the label shown to the
 * user.
 */
#include "WzUsbBackendChoice.h"

#include "LibusbBackend.h"
#include "VirtualControllerBackend.h"
#include "WzLogUsb.h"

#include <QDebug>

namespace WzUsbBackendChoice {

Kind parse(const QString &value, bool *known)
{
    // Trimming and lowercasing mean " LIBUSB " also selects the libusb backend, while anything
    // unrecognised falls back to Virtual.
    const QString v = value.trimmed().toLower();
    if (known)
        *known = v.isEmpty() || v == QLatin1String("virtual") || v == QLatin1String("libusb");
    return v == QLatin1String("libusb") ? Kind::Libusb : Kind::Virtual;
}

Kind configured()
{
    const QString value = qEnvironmentVariable(kEnvironmentVariable);
    bool known = true;
    const Kind kind = parse(value, &known);
    if (!known)
        qCWarning(wzLogUsb).noquote() << QStringLiteral("%1=\"%2\" is neither \"virtual\" nor \"libusb\"; using the virtual cabinet")
                                    .arg(QLatin1String(kEnvironmentVariable), value);
    return kind;
}

QString name(Kind kind)
{
    return kind == Kind::Libusb ? QStringLiteral("libusb") : QStringLiteral("virtual cabinet");
}

std::shared_ptr<UsbBackend> create(Kind kind)
{
    if (kind == Kind::Libusb)
        return std::make_shared<LibusbBackend>();
    return std::make_shared<VirtualControllerBackend>();
}

} // namespace WzUsbBackendChoice
