#pragma once

#include <fido.h>

#include <functional>
#include <string>

// The one door through which the wrapper reaches authenticators. Every walk over the devices
// takes libfido2's HID manifest and appends the added devices to the same list; the product
// adds none, so it sees exactly the HID authenticators. Authenticators that no HID manifest
// can list (the software authenticators of the tests) are added here with their own I/O.
namespace webauthn {

struct AddedDevice {
    std::string path;
    std::string manufacturer;
    std::string product;
    fido_dev_io_t io;
};

// Replaces an added device of the same path.
void addDevice(const AddedDevice& device);
void removeDevice(const std::string& path);

// Called at the start of every walk over the devices, before the list is made (an empty
// function: none). Lets a test count the walks or plug an authenticator in between two.
void setWalkObserver(std::function<void()> observer);

}  // namespace webauthn
