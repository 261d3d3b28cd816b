/*
 * Builds one numbered list of authenticators for a request: libfido2's HID manifest fills the
 * first m_hidCount entries, and the added devices follow, up to CAPACITY. open maps an index back
 * to where it came from. HID entries reuse the walk's shared device object; later entries get an
 * object and I/O of their own. An OpenedDevice opened on the shared object points into the walk,
 * so it must be closed before the walk is destroyed.
 */
#include "DeviceWalk.h"

#include "AddedDevices.h"
#include "webauthn.h"

#include <utility>

namespace webauthn {

OpenedDevice::~OpenedDevice()
{
    close();
}

void OpenedDevice::close()
{
    if (m_device != nullptr) {
        fido_dev_close(m_device);
        m_device = nullptr;
    }
    m_owned.reset();
}

DeviceWalk::DeviceWalk() : m_list(CAPACITY), m_shared(fido_dev_new()) {}

int DeviceWalk::list()
{
    if (m_list.get() == nullptr || m_shared == nullptr) {
        return WEBAUTHN_ERR_NOMEM;
    }
    // The snapshot is taken before the manifest, and appended entries keep this copy's order,
    // which open relies on to find each entry's I/O.
    m_added = addedDevicesForWalk();
    if (fido_dev_info_manifest(m_list.get(), CAPACITY, &m_hidCount) != FIDO_OK) {
        return WEBAUTHN_ERR_FIDO;
    }
    m_count = m_hidCount;
    const int appended = appendAddedDevices();
    if (appended != WEBAUTHN_OK) {
        return appended;
    }
    return m_count == 0 ? WEBAUTHN_ERR_NO_DEVICE : WEBAUTHN_OK;
}

int DeviceWalk::appendAddedDevices()
{
    const fido_dev_transport_t framedByLibfido2{};
    for (const AddedDevice& device : m_added) {
        // Added devices beyond the capacity are dropped without error: with 60 HID devices and 10
        // added ones, only the first 4 added are listed and size() is 64.
        if (m_count == CAPACITY) {
            break;
        }
        const int result = fido_dev_info_set(m_list.get(), m_count, device.path.c_str(), device.manufacturer.c_str(),
                                             device.product.c_str(), &device.io, &framedByLibfido2);
        if (result != FIDO_OK) {
            return result == FIDO_ERR_INTERNAL ? WEBAUTHN_ERR_NOMEM : WEBAUTHN_ERR_FIDO;
        }
        ++m_count;
    }
    return WEBAUTHN_OK;
}

DeviceWalk::OpenOutcome DeviceWalk::open(std::size_t index, OpenedDevice& opened)
{
    opened.close();
    const fido_dev_info_t* entry = fido_dev_info_ptr(m_list.get(), index);
    // Added entries start at m_hidCount, so with 60 HID devices, index 62 opens m_added[2].
    if (index < m_hidCount) {
        if (fido_dev_open(m_shared.get(), fido_dev_info_path(entry)) != FIDO_OK) {
            return OpenOutcome::Failed;
        }
        opened.m_device = m_shared.get();
        return OpenOutcome::Opened;
    }
    DevicePtr own(fido_dev_new_with_info(entry));
    if (own == nullptr) {
        return OpenOutcome::OutOfMemory;
    }
    // A device made from a list entry keeps libfido2's HID report sizes unless its I/O is set
    // again here, which marks the I/O as the device's own.
    if (fido_dev_set_io_functions(own.get(), &m_added[index - m_hidCount].io) != FIDO_OK ||
        fido_dev_open_with_info(own.get()) != FIDO_OK) {
        return OpenOutcome::Failed;
    }
    opened.m_device = own.get();
    opened.m_owned = std::move(own);
    return OpenOutcome::Opened;
}

}  // namespace webauthn
