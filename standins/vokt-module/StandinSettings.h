#pragma once

#include <p11-kit/pkcs11.h>

#include <string>

// The environment knobs through which tests shape the stand-in module. Each is read when the
// call it affects is made, so a test can change them between loads.
namespace standin {

std::string backendPath();                     // VOKT_STANDIN_BACKEND or SoftHSM2
std::string manufacturer();                    // VOKT_STANDIN_MANUFACTURER
CK_VERSION libraryVersion();                   // VOKT_STANDIN_LIBRARY_VERSION, "1.6" style
CK_VERSION functionListVersion();              // VOKT_STANDIN_FUNCTION_LIST_VERSION, "2.40" style
bool shouldFail(const char* functionName);     // VOKT_STANDIN_FAIL names this function
bool exportsDeviceFunction(const char* name);  // VOKT_STANDIN_DEVICE_FUNCTIONS

}  // namespace standin
