#pragma once

#include "DeviceSeam.h"
#include "FidoObjects.h"

#include <fido.h>

#include <cstddef>
#include <vector>

namespace webauthn {

// An authenticator opened for one request; closed (and, when it has a device object of its
// own, released) when this goes out of scope.
class OpenedDevice {
public:
    OpenedDevice() = default;
    ~OpenedDevice();
    OpenedDevice(const OpenedDevice&) = delete;
    OpenedDevice& operator=(const OpenedDevice&) = delete;

    fido_dev_t* get() const { return m_device; }

private:
    friend class DeviceWalk;
    void close();

    fido_dev_t* m_device = nullptr;
    DevicePtr m_owned;
};

// One pass over the authenticators: libfido2's HID manifest followed by the added devices, on
// one list. HID devices open on the walk's shared device object by path; an added device opens
// on a device object of its own, made from its list entry, with its own I/O.
class DeviceWalk {
public:
    static constexpr std::size_t CAPACITY = 64;

    enum class OpenOutcome { Opened, Failed, OutOfMemory };

    DeviceWalk();

    // WEBAUTHN_OK with at least one device listed; otherwise WEBAUTHN_ERR_NOMEM,
    // WEBAUTHN_ERR_FIDO (the manifest failed) or WEBAUTHN_ERR_NO_DEVICE.
    int list();
    std::size_t size() const { return m_count; }
    OpenOutcome open(std::size_t index, OpenedDevice& opened);

private:
    int appendAddedDevices();

    DeviceInfoList m_list;
    DevicePtr m_shared;
    std::vector<AddedDevice> m_added;
    std::size_t m_hidCount = 0;
    std::size_t m_count = 0;
};

}  // namespace webauthn
