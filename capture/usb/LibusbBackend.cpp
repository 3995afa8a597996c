/*
 * Wraps libusb's default context behind small integer ids. Devices are numbered by their position
 * in the last enumerated list. Open handles and bulk-read transfers are kept in maps, with keys
 * drawn from one shared counter. init() must come first; until then, and after exit(),
 * getDeviceList() and handleEventsTimeout() return ErrorOther. One mutex guards the maps and the
 * device list, and most libusb calls run outside it. Transfers complete on whichever thread calls
 * handleEventsTimeout(), which passes each result to the stored callback. exit(), also run by the
 * destructor, closes and frees whatever the caller left behind.
 */
#include "LibusbBackend.h"

#include <libusb.h>

#include <cstring>

namespace {
// LIBUSB_TRANSFER_ERROR, and any value not listed here, becomes Error.
UsbBackend::TransferStatus statusOf(libusb_transfer_status status)
{
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED: return UsbBackend::TransferStatus::Completed;
    case LIBUSB_TRANSFER_TIMED_OUT: return UsbBackend::TransferStatus::TimedOut;
    case LIBUSB_TRANSFER_CANCELLED: return UsbBackend::TransferStatus::Cancelled;
    case LIBUSB_TRANSFER_STALL: return UsbBackend::TransferStatus::Stall;
    case LIBUSB_TRANSFER_NO_DEVICE: return UsbBackend::TransferStatus::NoDevice;
    case LIBUSB_TRANSFER_OVERFLOW: return UsbBackend::TransferStatus::Overflow;
    case LIBUSB_TRANSFER_ERROR: break;
    }
    return UsbBackend::TransferStatus::Error;
}
} // namespace

LibusbBackend::LibusbBackend() = default;

LibusbBackend::~LibusbBackend()
{
    if (m_initialised.load())
        exit();
}

int LibusbBackend::init()
{
    // A second init() succeeds without creating a second context.
    if (m_initialised.load())
        return Success;
    const int r = libusb_init(nullptr);
    if (r == 0)
        m_initialised.store(true);
    // On failure this is libusb's negative error code, and the object stays uninitialised.
    return r;
}

void LibusbBackend::exit()
{
    if (!m_initialised.load())
        return;
    // Whatever the caller left behind goes before the context.
    std::map<Handle, libusb_device_handle *> handles;
    std::map<TransferId, std::unique_ptr<Transfer>> transfers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The maps are emptied under the lock, so the libusb calls below run without holding it.
        handles.swap(m_handles);
        transfers.swap(m_transfers);
    }
    for (auto &entry : handles)
        libusb_close(entry.second);
    freeDeviceList();
    // Cleared before libusb_exit(), so event and list calls made from now on return ErrorOther.
    m_initialised.store(false);
    libusb_exit(nullptr);
    // Only now, with no I/O left, may a transfer that never reported back be freed.
    for (auto &entry : transfers)
        libusb_free_transfer(entry.second->transfer);
}

void LibusbBackend::freeDeviceList()
{
    // The list is taken out under the lock and freed outside it. Passing 1 also drops the device
    // references the list holds.
    libusb_device **list = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        list = m_list;
        m_list = nullptr;
        m_devices.clear();
    }
    if (list)
        libusb_free_device_list(list, 1);
}

int LibusbBackend::getDeviceList(std::vector<Device> *devices)
{
    // The output is cleared first, so it is empty when an error is returned.
    devices->clear();
    if (!m_initialised.load())
        return ErrorOther;
    // Any earlier list is freed here, which makes device ids from a previous call invalid.
    freeDeviceList();
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(nullptr, &list);
    if (n < 0)
        return int(n);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_list = list;
    for (ssize_t i = 0; i < n; ++i) {
        m_devices.push_back(list[i]);
        Device d;
        // Ids are one-based, so 0 is never a device. For example, the third device in the list
        // gets id 3 and maps back to m_devices[2].
        d.id = DeviceId(i + 1);
        d.busNumber = libusb_get_bus_number(list[i]);
        d.address = libusb_get_device_address(list[i]);
        devices->push_back(d);
    }
    return int(n);
}

int LibusbBackend::getDeviceDescriptor(DeviceId device, DeviceDescriptor *descriptor)
{
    libusb_device *dev = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Id 0, or one past the current list, gives ErrorNotFound. With three devices, ids 1 to 3
        // are accepted.
        if (device == 0 || device > m_devices.size())
            return ErrorNotFound;
        dev = m_devices[device - 1];
    }
    libusb_device_descriptor d;
    // Zeroed so that no field holds garbage if libusb fills it only in part.
    std::memset(&d, 0, sizeof d);
    const int r = libusb_get_device_descriptor(dev, &d);
    if (r < 0)
        return r;
    descriptor->vendorId = d.idVendor;
    descriptor->productId = d.idProduct;
    descriptor->bcdDevice = d.bcdDevice;
    descriptor->manufacturerIndex = d.iManufacturer;
    descriptor->productIndex = d.iProduct;
    descriptor->serialNumberIndex = d.iSerialNumber;
    return Success;
}

int LibusbBackend::open(DeviceId device, Handle *handle)
{
    libusb_device *dev = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (device == 0 || device > m_devices.size())
            return ErrorNotFound;
        dev = m_devices[device - 1];
    }
    libusb_device_handle *h = nullptr;
    // libusb_open() runs outside the lock, and the lock is taken again only to record the handle.
    const int r = libusb_open(dev, &h);
    if (r < 0)
        return r;
    std::lock_guard<std::mutex> lock(m_mutex);
    *handle = m_nextId++;
    m_handles.emplace(*handle, h);
    return Success;
}

void LibusbBackend::close(Handle handle)
{
    libusb_device_handle *h = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_handles.find(handle);
        // An unknown or already closed handle is ignored.
        if (it == m_handles.end())
            return;
        h = it->second;
        m_handles.erase(it);
    }
    libusb_close(h);
}

// Returns null for unknown handles. Every per-handle call below turns that null into
// ErrorNotFound.
libusb_device_handle *LibusbBackend::handleOf(Handle handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_handles.find(handle);
    return it == m_handles.end() ? nullptr : it->second;
}

LibusbBackend::Transfer *LibusbBackend::transferOf(TransferId transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_transfers.find(transfer);
    return it == m_transfers.end() ? nullptr : it->second.get();
}

int LibusbBackend::getStringDescriptorAscii(Handle handle, uint8_t index, std::string *text, int maxLength)
{
    libusb_device_handle *h = handleOf(handle);
    if (!h)
        return ErrorNotFound;
    // A zero or negative length is refused before any buffer is allocated.
    if (maxLength <= 0)
        return ErrorInvalidParam;
    std::vector<unsigned char> buffer(size_t(maxLength), 0);
    const int r = libusb_get_string_descriptor_ascii(h, index, buffer.data(), maxLength);
    // Only a positive count is copied, so on an error `text` keeps its old content. With maxLength
    // 64 and a 10-character string, r is 10 and `text` receives those 10 bytes.
    if (r > 0)
        text->assign(reinterpret_cast<const char *>(buffer.data()), size_t(r));
    return r;
}

int LibusbBackend::claimInterface(Handle handle, int interfaceNumber)
{
    libusb_device_handle *h = handleOf(handle);
    return h ? libusb_claim_interface(h, interfaceNumber) : int(ErrorNotFound);
}

int LibusbBackend::releaseInterface(Handle handle, int interfaceNumber)
{
    libusb_device_handle *h = handleOf(handle);
    return h ? libusb_release_interface(h, interfaceNumber) : int(ErrorNotFound);
}

int LibusbBackend::clearHalt(Handle handle, uint8_t endpoint)
{
    libusb_device_handle *h = handleOf(handle);
    return h ? libusb_clear_halt(h, endpoint) : int(ErrorNotFound);
}

int LibusbBackend::bulkWrite(Handle handle, uint8_t endpoint, const uint8_t *data, int length, int *transferred,
                             unsigned timeoutMs)
{
    *transferred = 0;
    libusb_device_handle *h = handleOf(handle);
    if (!h)
        return ErrorNotFound;
    // libusb_bulk_transfer() takes a non-const buffer, so the caller's bytes are copied. The call
    // blocks for up to timeoutMs.
    std::vector<unsigned char> bytes(data, data + length);
    return libusb_bulk_transfer(h, endpoint, bytes.data(), length, transferred, timeoutMs);
}

UsbBackend::TransferId LibusbBackend::allocBulkReadTransfer(Handle handle, uint8_t endpoint, int length,
                                                            unsigned timeoutMs, TransferCallback callback)
{
    libusb_device_handle *h = handleOf(handle);
    // The return value 0 means failure here, so it also serves as the "no transfer" id.
    if (!h || length <= 0)
        return 0;
    auto record = std::make_unique<Transfer>();
    record->transfer = libusb_alloc_transfer(0);
    if (!record->transfer)
        return 0;
    // nothrow, so a failed allocation returns 0 instead of throwing. The libusb transfer is freed
    // by hand because the record does not free it.
    record->buffer.reset(new (std::nothrow) uint8_t[size_t(length)]);
    if (!record->buffer) {
        libusb_free_transfer(record->transfer);
        return 0;
    }
    record->handle = handle;
    record->endpoint = endpoint;
    record->callback = std::move(callback);
    // user_data points at the record itself. Moving the unique_ptr into the map does not move the
    // record, so the pointer stays valid until freeTransfer() or exit().
    libusb_fill_bulk_transfer(record->transfer, h, endpoint, record->buffer.get(), length, &LibusbBackend::transferDone,
                              record.get(), timeoutMs);
    std::lock_guard<std::mutex> lock(m_mutex);
    record->id = m_nextId++;
    const TransferId id = record->id;
    m_transfers.emplace(id, std::move(record));
    // The transfer has been prepared but not started. Nothing happens until submitTransfer() is
    // called.
    return id;
}

int LibusbBackend::submitTransfer(TransferId transfer)
{
    Transfer *t = transferOf(transfer);
    return t ? libusb_submit_transfer(t->transfer) : int(ErrorNotFound);
}

int LibusbBackend::cancelTransfer(TransferId transfer)
{
    Transfer *t = transferOf(transfer);
    // The cancel is asynchronous. Completion still arrives through transferDone(), normally with
    // the status Cancelled.
    return t ? libusb_cancel_transfer(t->transfer) : int(ErrorNotFound);
}

void LibusbBackend::freeTransfer(TransferId transfer)
{
    std::unique_ptr<Transfer> record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_transfers.find(transfer);
        if (it == m_transfers.end())
            return;
        // The record is taken out under the lock. The libusb transfer is freed outside it, and
        // then the buffer goes with the record.
        record = std::move(it->second);
        m_transfers.erase(it);
    }
    libusb_free_transfer(record->transfer);
}

// Event thread, inside libusb_handle_events_timeout_completed(). The worker frees the record only
// once the transfer is no longer in flight and its callback has left the worker's code.
void LibusbBackend::transferDone(libusb_transfer *transfer)
{
    Transfer *t = static_cast<Transfer *>(transfer->user_data);
    TransferResult result;
    result.transfer = t->id;
    result.handle = t->handle;
    result.endpoint = t->endpoint;
    result.status = statusOf(transfer->status);
    // The data points into the record's buffer, so it is valid only until that transfer is freed.
    result.data = transfer->buffer;
    // This can be smaller than the requested length, for example on a short packet or a timeout.
    result.actualLength = transfer->actual_length;
    // Called through a copy: the worker may free the record (and its function) as soon as its
    // own part of the callback is done, before this frame has returned.
    const TransferCallback callback = t->callback;
    if (callback)
        callback(result);
}

int LibusbBackend::handleEventsTimeout(int timeoutMs)
{
    if (!m_initialised.load())
        return ErrorOther;
    timeval tv;
    // The time is split into seconds and microseconds. For example, 1500 ms becomes 1 s and 500000
    // µs.
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    // A null completion flag means the call returns after one round of event handling, or when the
    // timeout ends.
    return libusb_handle_events_timeout_completed(nullptr, &tv, nullptr);
}

void LibusbBackend::interruptEventHandler()
{
    // Wakes a thread that is blocked in handleEventsTimeout(), for example so a worker can stop.
    if (m_initialised.load())
        libusb_interrupt_event_handler(nullptr);
}

// libusb returns the symbolic name of the error code, such as "LIBUSB_ERROR_TIMEOUT".
const char *LibusbBackend::errorName(int code) const { return libusb_error_name(code); }
