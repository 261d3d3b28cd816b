#pragma once

#include "DeviceSeam.h"

#include <vector>

namespace webauthn {

// The added devices as one walk sees them, after the walk observer has run.
std::vector<AddedDevice> addedDevicesForWalk();

}  // namespace webauthn
