// Puts a generic secret key (e.g. an HOTP seed) on a SoftHSM token; pkcs11-tool cannot write
// CKK_GENERIC_SECRET objects. Runs as its own process so the test process's PKCS#11 state is
// never touched.
//   softhsm_secret_key_import MODULE TOKEN_LABEL PIN KEY_LABEL KEY_ID_HEX KEY_FILE
#include <openssl/crypto.h>
#include <p11-kit/pkcs11.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Arguments {
    std::string module, tokenLabel, pin, keyLabel, keyIdHex, keyFile;
};

// Names the call and gives the CK_RV in hex, e.g. a value of 5 from C_Login gives "C_Login failed:
// 0x5". snprintf truncates the message to fit the 64-byte buffer.
void check(CK_RV rv, const char* call)
{
    if (rv != CKR_OK) {
        char text[64];
        std::snprintf(text, sizeof(text), "%s failed: 0x%lx", call, rv);
        throw std::runtime_error(text);
    }
}

std::vector<unsigned char> fromHex(const std::string& hex)
{
    // Two hex digits make one byte, so an odd length is refused. For example, "0a01" gives bytes
    // 0x0a and 0x01, and an empty string gives an empty id.
    if (hex.size() % 2 != 0)
        throw std::runtime_error("key id must be hex: " + hex);
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

CK_FUNCTION_LIST* loadModule(const std::string& path)
{
    // RTLD_NOW resolves every symbol at load, so a broken module fails here; RTLD_LOCAL keeps its
    // symbols out of later lookups by other libraries.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        throw std::runtime_error("cannot load " + path);
    const auto getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(module, "C_GetFunctionList"));
    if (getFunctionList == nullptr)
        throw std::runtime_error(path + " has no C_GetFunctionList");
    CK_FUNCTION_LIST* functions = nullptr;
    check(getFunctionList(&functions), "C_GetFunctionList");
    return functions;
}

CK_SLOT_ID slotWithToken(CK_FUNCTION_LIST& p11, const std::string& label)
{
    CK_ULONG count = 0;
    // The first call, with a null buffer, only reports how many slots have a token present; the
    // second call fills the sized vector.
    check(p11.C_GetSlotList(CK_TRUE, nullptr, &count), "C_GetSlotList");
    std::vector<CK_SLOT_ID> slots(count);
    check(p11.C_GetSlotList(CK_TRUE, slots.data(), &count), "C_GetSlotList");
    std::string padded = label;
    // CK_TOKEN_INFO labels are 32 bytes, padded with blanks and not NUL-terminated, so the wanted
    // label is padded the same way. For example, "vantorel-test" gets 19 trailing spaces, and a
    // label longer than 32 characters is cut to 32.
    padded.resize(32, ' ');
    for (CK_ULONG i = 0; i < count; ++i) {
        CK_TOKEN_INFO token = {};
        // A slot whose token info cannot be read is skipped rather than failing the search.
        if (p11.C_GetTokenInfo(slots[i], &token) == CKR_OK &&
            std::memcmp(token.label, padded.data(), sizeof(token.label)) == 0)
            return slots[i];
    }
    throw std::runtime_error("no token labelled " + label);
}

void importKey(CK_FUNCTION_LIST& p11, const Arguments& arguments, std::vector<unsigned char>& value)
{
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    check(p11.C_OpenSession(slotWithToken(p11, arguments.tokenLabel), CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr,
                            nullptr, &session),
          "C_OpenSession");
    // Copied so the copy can be wiped right after login, before check can throw.
    std::string pin = arguments.pin;
    const CK_RV loginRv = p11.C_Login(session, CKU_USER, reinterpret_cast<unsigned char*>(pin.data()), pin.size());
    OPENSSL_cleanse(pin.data(), pin.size());
    check(loginRv, "C_Login");

    CK_OBJECT_CLASS keyClass = CKO_SECRET_KEY;
    CK_KEY_TYPE keyType = CKK_GENERIC_SECRET;
    CK_BBOOL yes = CK_TRUE;
    CK_BBOOL no = CK_FALSE;
    std::vector<unsigned char> id = fromHex(arguments.keyIdHex);
    // These are mutable copies because CK_ATTRIBUTE points through a non-const void*, which a
    // const string cannot supply.
    std::string label = arguments.keyLabel;
    // Creates a private, sensitive, non-extractable token object usable for signing and verifying
    // MACs, so its value cannot be read back out once created.
    CK_ATTRIBUTE attributes[] = {
        {CKA_CLASS, &keyClass, sizeof(keyClass)},
        {CKA_KEY_TYPE, &keyType, sizeof(keyType)},
        {CKA_TOKEN, &yes, sizeof(yes)},
        {CKA_PRIVATE, &yes, sizeof(yes)},
        {CKA_SENSITIVE, &yes, sizeof(yes)},
        {CKA_EXTRACTABLE, &no, sizeof(no)},
        {CKA_SIGN, &yes, sizeof(yes)},
        {CKA_VERIFY, &yes, sizeof(yes)},
        {CKA_LABEL, label.data(), label.size()},
        {CKA_ID, id.data(), id.size()},
        {CKA_VALUE, value.data(), value.size()},
    };
    CK_OBJECT_HANDLE key = CK_INVALID_HANDLE;
    const CK_RV createRv = p11.C_CreateObject(session, attributes, std::size(attributes), &key);
    // The create result is checked only after logout and close, so the session is closed on
    // failure too.
    p11.C_Logout(session);
    p11.C_CloseSession(session);
    check(createRv, "C_CreateObject");
}

std::vector<unsigned char> readKey(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s MODULE TOKEN_LABEL PIN KEY_LABEL KEY_ID_HEX KEY_FILE\n", argv[0]);
        // Exits with 2 for wrong usage, 1 for any failure below and 0 on success.
        return 2;
    }
    // argv[0] is the program itself; the six operands follow the order shown in the usage text.
    const Arguments arguments{argv[1], argv[2], argv[3], argv[4], argv[5], argv[6]};
    // Declared outside the try so the catch can wipe a key that was already read.
    std::vector<unsigned char> value;
    try {
        CK_FUNCTION_LIST* p11 = loadModule(arguments.module);
        check(p11->C_Initialize(nullptr), "C_Initialize");
        value = readKey(arguments.keyFile);
        importKey(*p11, arguments, value);
        OPENSSL_cleanse(value.data(), value.size());
        p11->C_Finalize(nullptr);
        return 0;
    } catch (const std::exception& error) {
        OPENSSL_cleanse(value.data(), value.size());
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
