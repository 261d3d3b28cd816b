#pragma once

#include <cbor.h>
#include <fido.h>

#include <cstddef>
#include <memory>

// Owners for the libfido2 and libcbor objects the wrapper makes, so every exit releases them.
namespace webauthn {

struct DeviceDeleter {
    void operator()(fido_dev_t* device) const { fido_dev_free(&device); }
};
using DevicePtr = std::unique_ptr<fido_dev_t, DeviceDeleter>;

// libfido2 frees a device list entry by entry and needs the number it was made for.
class DeviceInfoList {
public:
    explicit DeviceInfoList(std::size_t capacity) : m_list(fido_dev_info_new(capacity)), m_capacity(capacity) {}
    ~DeviceInfoList() { fido_dev_info_free(&m_list, m_capacity); }
    DeviceInfoList(const DeviceInfoList&) = delete;
    DeviceInfoList& operator=(const DeviceInfoList&) = delete;

    fido_dev_info_t* get() const { return m_list; }

private:
    fido_dev_info_t* m_list;
    std::size_t m_capacity;
};

struct CborItemDeleter {
    void operator()(cbor_item_t* item) const { cbor_decref(&item); }
};
using CborItemPtr = std::unique_ptr<cbor_item_t, CborItemDeleter>;

}  // namespace webauthn
