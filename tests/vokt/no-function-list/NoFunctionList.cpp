// A loadable shared object that is no PKCS#11 module: it has no C_GetFunctionList.
extern "C" __attribute__((visibility("default"))) int notAPkcs11Module()
{
    return 0;
}
