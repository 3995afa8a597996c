#pragma once
// Which USB stack the instrument object talks to: one setting, the environment variable
// NIVO_USB_BACKEND, read when the USB worker is created.
//   "virtual" (or unset, or empty): the virtual cabinet's controller board (sim/controller), so the
//                                   program runs fully on a machine without a controller;
//   "libusb":                        the real USB stack (libusb-1.0).
// Any other value is logged and treated as the default.
#include <QString>

#include <memory>

class UsbBackend;

namespace WzUsbBackendChoice {

enum class Kind { Virtual, Libusb };

constexpr const char *kEnvironmentVariable = "NIVO_USB_BACKEND";

Kind configured();
Kind parse(const QString &value, bool *known = nullptr);
QString name(Kind kind); // as shown to the user: "virtual cabinet", "libusb"
std::shared_ptr<UsbBackend> create(Kind kind);

} // namespace WzUsbBackendChoice
