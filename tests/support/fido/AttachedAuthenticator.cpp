/*
 * Makes a SoftAuthenticator reachable through libfido2's device I/O hooks. The constructor records
 * the authenticator under a fresh path in a process-wide registry, then adds a device entry whose
 * open, close, read and write functions are the plain functions here. Opening that path creates a
 * CtapHidConnection owned by the registry, and its address is the handle libfido2 passes back on
 * each read, write and close. One mutex guards both maps.
 */
#include "AttachedAuthenticator.h"

#include "CtapHidConnection.h"

#include "DeviceSeam.h"

#include <fido.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace vantorel::testing {
namespace {

// libfido2 reaches the authenticators through plain functions: they find the authenticator
// by its path and the connection by its handle here.
struct Registry {
    std::mutex mutex;
    std::map<std::string, SoftAuthenticator*> authenticators;
    std::map<const void*, std::unique_ptr<CtapHidConnection>> connections;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

void* openDevice(const char* path)
{
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const auto found = state.authenticators.find(path);
    // An unknown path, or an authenticator whose openFails() is true, gives libfido2 a failed
    // open.
    if (found == state.authenticators.end() || found->second->openFails()) {
        return nullptr;
    }
    auto connection = std::make_unique<CtapHidConnection>(*found->second);
    // The connection's own address doubles as the handle, so no separate id is needed.
    void* handle = connection.get();
    state.connections.emplace(handle, std::move(connection));
    return handle;
}

void closeDevice(void* handle)
{
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.connections.erase(handle);
}

CtapHidConnection* connectionOf(void* handle)
{
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const auto found = state.connections.find(handle);
    return found == state.connections.end() ? nullptr : found->second.get();
}

// The timeout argument is ignored, and an unknown handle answers -1.
int readReport(void* handle, unsigned char* report, std::size_t length, int)
{
    CtapHidConnection* connection = connectionOf(handle);
    return connection == nullptr ? -1 : connection->read(report, length);
}

int writeReport(void* handle, const unsigned char* report, std::size_t length)
{
    CtapHidConnection* connection = connectionOf(handle);
    return connection == nullptr ? -1 : connection->write(report, length);
}

std::string nextPath()
{
    // The counter only grows, so each attachment in the process gets its own path:
    // soft-authenticator:1, soft-authenticator:2 and so on.
    static std::atomic<int> counter{0};
    return "soft-authenticator:" + std::to_string(++counter);
}

}  // namespace

AttachedAuthenticator::AttachedAuthenticator(SoftAuthenticator& authenticator) : m_path(nextPath())
{
    {
        Registry& state = registry();
        const std::lock_guard<std::mutex> lock(state.mutex);
        // The authenticator is registered before the device is announced, so an open that follows
        // the announcement finds it.
        state.authenticators[m_path] = &authenticator;
    }
    webauthn::addDevice({m_path, "Vantorel tests", "Soft authenticator",
                         fido_dev_io_t{&openDevice, &closeDevice, &readReport, &writeReport}});
}

AttachedAuthenticator::~AttachedAuthenticator()
{
    // The device is withdrawn before its authenticator is forgotten, the reverse of construction.
    webauthn::removeDevice(m_path);
    Registry& state = registry();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.authenticators.erase(m_path);
}

}  // namespace vantorel::testing
