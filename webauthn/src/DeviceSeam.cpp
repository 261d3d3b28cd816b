/*
 * Keeps a process-wide list of added devices, one per path, behind a single mutex, together with
 * an optional walk observer. addDevice and removeDevice edit the list. addedDevicesForWalk first
 * runs the observer, which may change the list, and then returns a copy of the list as it stands.
 */
#include "DeviceSeam.h"

#include "AddedDevices.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace webauthn {
namespace {

struct SeamState {
    std::mutex mutex;
    std::vector<AddedDevice> devices;
    std::function<void()> walkObserver;
};

// A function-local static is built on first use, and C++ makes that first construction
// thread-safe.
SeamState& seam()
{
    static SeamState state;
    return state;
}

}  // namespace

void addDevice(const AddedDevice& device)
{
    SeamState& state = seam();
    const std::lock_guard<std::mutex> lock(state.mutex);
    auto& devices = state.devices;
    // Any entry with the same path is dropped first, so adding a path again replaces the old entry
    // and moves it to the end.
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [&](const AddedDevice& added) { return added.path == device.path; }),
                  devices.end());
    devices.push_back(device);
}

void removeDevice(const std::string& path)
{
    SeamState& state = seam();
    const std::lock_guard<std::mutex> lock(state.mutex);
    auto& devices = state.devices;
    devices.erase(
        std::remove_if(devices.begin(), devices.end(), [&](const AddedDevice& added) { return added.path == path; }),
        devices.end());
}

void setWalkObserver(std::function<void()> observer)
{
    SeamState& state = seam();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.walkObserver = std::move(observer);
}

std::vector<AddedDevice> addedDevicesForWalk()
{
    SeamState& state = seam();
    std::function<void()> observer;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        // The function is copied under the lock, so a concurrent setWalkObserver cannot swap it
        // out while it runs.
        observer = state.walkObserver;
    }
    // Outside the lock: the observer may add or remove devices.
    if (observer) {
        observer();
    }
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.devices;
}

}  // namespace webauthn
