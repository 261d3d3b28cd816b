find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system)
find_package(cpprestsdk REQUIRED)
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # The window tests look at the X server as a window manager would, and close windows as one does.
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
endif()

# cpprestsdk on Debian 12 needs OpenSSL and Boost.System named on the link line as well.
add_library(vantorel_cpprest INTERFACE)
target_link_libraries(vantorel_cpprest INTERFACE
  cpprestsdk::cpprest OpenSSL::SSL OpenSSL::Crypto Boost::system Threads::Threads)

pkg_check_modules(P11KIT REQUIRED IMPORTED_TARGET p11-kit-1)

find_path(MBEDTLS_INCLUDE_DIR mbedtls/x509_csr.h REQUIRED)
find_library(MBEDTLS_LIBRARY mbedtls REQUIRED)
find_library(MBEDX509_LIBRARY mbedx509 REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
add_library(vantorel_mbedtls INTERFACE)
target_include_directories(vantorel_mbedtls SYSTEM INTERFACE ${MBEDTLS_INCLUDE_DIR})
target_link_libraries(vantorel_mbedtls INTERFACE
  ${MBEDTLS_LIBRARY} ${MBEDX509_LIBRARY} ${MBEDCRYPTO_LIBRARY})

# The OpenSSL PKCS#11 engine (libengine-pkcs11-openssl) that CMS signing loads at run time.
set(VANTOREL_PKCS11_ENGINE "/usr/lib/x86_64-linux-gnu/engines-3/pkcs11.so" CACHE FILEPATH
  "OpenSSL PKCS#11 engine used by the CMS signing tests")

# The FIDO2 wrapper's libraries (libfido2-dev, libcbor-dev).
pkg_check_modules(FIDO2 REQUIRED IMPORTED_TARGET libfido2)
pkg_check_modules(CBOR REQUIRED IMPORTED_TARGET libcbor)
# The public suffix list, to tell a registrable domain from a public suffix.
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
# ICU's character properties (libicu-dev), to tell which characters a shown text must escape.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)

# wxWidgets has no imported targets: wrap each component set the project uses in one.
function(vantorel_wx_interface name)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${name} INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(${name} INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${name} INTERFACE ${wxWidgets_LIBRARIES})
endfunction()
# The loader and the facade need only the base library (log chain, paths, Base64), so they
# and their tests run without a display; the application adds the GUI and HTML.
vantorel_wx_interface(vantorel_wxbase base)
vantorel_wx_interface(vantorel_wxgui html core base)
