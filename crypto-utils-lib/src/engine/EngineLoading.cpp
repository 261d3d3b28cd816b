// Loading the OpenSSL PKCS#11 engine through OpenSSL's "dynamic" engine.
#include "cryptoutils.h"

#include <openssl/engine.h>

#include <memory>

namespace {

// An engine with a structural reference only, before ENGINE_init.
struct StructuralEngineFree {
    void operator()(ENGINE* engine) const noexcept { ENGINE_free(engine); }
};
using StructuralEnginePtr = std::unique_ptr<ENGINE, StructuralEngineFree>;

}  // namespace

ENGINE* CCryptoUtils::pLoadEngine(const std::string& enginePath, const std::string& modulePath)
{
    // Any engine held before is released first, before anything new is loaded.
    vFreeEngine();
    ENGINE_load_builtin_engines();
    // ENGINE_by_id gives only a structural reference, which StructuralEnginePtr frees on each
    // early return.
    StructuralEnginePtr loaded(ENGINE_by_id("dynamic"));
    if (!loaded) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to load dynamic engine.");
        return nullptr;
    }
    // DIR_LOAD "0" stops the dynamic engine from searching directories, so only SO_PATH is loaded.
    // ID and SO_PATH must be set before LOAD.
    ENGINE_ctrl_cmd_string(loaded.get(), "DIR_LOAD", "0", 0);
    ENGINE_ctrl_cmd_string(loaded.get(), "SO_PATH", enginePath.c_str(), 0);
    ENGINE_ctrl_cmd_string(loaded.get(), "ID", "pkcs11", 0);
    if (ENGINE_ctrl_cmd_string(loaded.get(), "LOAD", nullptr, 0) != 1) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to load pkcs11 engine.");
        return nullptr;
    }
    // These are commands of the loaded pkcs11 engine, so they can follow LOAD only. MODULE_PATH
    // must precede ENGINE_init.
    ENGINE_ctrl_cmd_string(loaded.get(), "QUIET", nullptr, 0);
    ENGINE_ctrl_cmd_string(loaded.get(), "MODULE_PATH", modulePath.c_str(), 0);
    if (ENGINE_init(loaded.get()) != 1) {
        logFormatted(corvalin::LOG_LEVEL_WARNING, "Failed to init pkcs11 engine.");
        return nullptr;
    }
    // Ownership passes to engine, whose deleter pairs ENGINE_finish with this ENGINE_init and
    // ENGINE_free with the structural reference.
    engine.reset(loaded.release());
    return engine.get();
}
