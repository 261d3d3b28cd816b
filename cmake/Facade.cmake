# The service facade: the signing application's only door to the orchestrator.
# It logs, translates and encodes Base64 through wxWidgets' base library alone, so it and its
# tests run without a display.
function(vantorel_define_wx_base_library)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
  add_library(vantorel_facade_wxbase INTERFACE)
  target_include_directories(vantorel_facade_wxbase SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(vantorel_facade_wxbase INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(vantorel_facade_wxbase INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(vantorel_facade_wxbase INTERFACE ${wxWidgets_LIBRARIES})
endfunction()
vantorel_define_wx_base_library()

add_library(vantorel_facade STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/VantorelApiHelper.cpp)
target_include_directories(vantorel_facade PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantorel_facade
  PRIVATE vantorel_facade_wxbase orchestrator_api orchestrator_model)
vantorel_warnings(vantorel_facade)
