# What the service facade and the application share: the UTF-8 conversion and the origin of a
# server URL. Both need the toolkit's base library alone.
add_library(vantorel_common STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/serverorigin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/utf8text.cpp)
target_include_directories(vantorel_common PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantorel_common PUBLIC vantorel_wxbase)
vantorel_warnings(vantorel_common)
