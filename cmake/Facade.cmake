# The service facade: the signing application's only door to the orchestrator.
# It logs, translates and encodes Base64 through wxWidgets' base library alone, so it and its
# tests run without a display; it reaches FIDO2 authenticators through the wrapper.
add_library(vantorel_facade STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CookieJar.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FailurePolicy.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ServiceCalls.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VantorelApiHelper.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VantorelApiHelperLogin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VantorelApiHelperUsers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fido2assertion.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fido2clientdata.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/relyingpartycheck.cpp)
target_include_directories(vantorel_facade PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantorel_facade
  PRIVATE vantorel_common vantorel_wxbase orchestrator_endpoints orchestrator_resources orchestrator_core
          webauthn OpenSSL::Crypto PkgConfig::PSL)
vantorel_warnings(vantorel_facade)
vantorel_unity_build(vantorel_facade)
# It stays out of the single unit of the lean build: libpsl.h does not compile under clang after
# cpprest's headers, which define dllimport as nothing.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/relyingpartycheck.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
