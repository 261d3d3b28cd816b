# The signing application: static library vantorel_app (everything but main, so the tests can
# drive the window) and the executable vantorel-signer.
set(VANTOREL_APP_NAME "Vantorel Vaduru")
set(VANTOREL_APP_SOURCES
  commandline.cpp
  controlcharacters.cpp
  htmltext.cpp
  launchgate.cpp
  launchmessage.cpp
  launchurl.cpp
  launchurllistener.cpp
  logfilename.cpp
  logtostream.cpp
  mainwindow.cpp
  mainwindowsigning.cpp
  mainwindowworkflow.cpp
  modelessdialog.cpp
  privatefiles.cpp
  refusalburst.cpp
  runtimedirectory.cpp
  secretentrydialog.cpp
  serverurlsetting.cpp
  singleinstance.cpp
  unixsocket.cpp
  vantorelsignerapp.cpp
  workerevents.cpp
  workerthread.cpp)
list(TRANSFORM VANTOREL_APP_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
set(VANTOREL_APP_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(VANTOREL_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/appversion.h.in ${VANTOREL_GENERATED_DIR}/appversion.h @ONLY)
add_library(vantorel_app STATIC ${VANTOREL_APP_SOURCES})
target_include_directories(vantorel_app PUBLIC ${VANTOREL_APP_DIR} PRIVATE ${VANTOREL_GENERATED_DIR})
target_link_libraries(vantorel_app PUBLIC
  vantorel_wxgui vantorel_common vantorel_facade cryptoutils vokt)
vantorel_warnings(vantorel_app)
vantorel_unity_build(vantorel_app)

# The toolkit finds the resources in <prefix>/share/<app name> when the program runs from
# <prefix>/bin: the build tree gets the same layout, so a build runs like an installation.
set(VANTOREL_RESOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/Copyright.txt
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/logo.png)
set(VANTOREL_BUILD_RESOURCES_DIR "${CMAKE_BINARY_DIR}/share/${VANTOREL_APP_NAME}")
set(VANTOREL_BUILD_RESOURCES)
foreach(resource ${VANTOREL_RESOURCES})
  get_filename_component(name ${resource} NAME)
  add_custom_command(OUTPUT "${VANTOREL_BUILD_RESOURCES_DIR}/${name}"
    COMMAND ${CMAKE_COMMAND} -E copy ${resource} "${VANTOREL_BUILD_RESOURCES_DIR}/${name}"
    DEPENDS ${resource})
  list(APPEND VANTOREL_BUILD_RESOURCES "${VANTOREL_BUILD_RESOURCES_DIR}/${name}")
endforeach()
add_custom_target(vantorel_resources DEPENDS ${VANTOREL_BUILD_RESOURCES})

add_executable(vantorel-signer ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
# The whole library: the application object registers itself with the toolkit from a static
# initialiser that main does not reference.
target_link_libraries(vantorel-signer PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vantorel_app>")
set_target_properties(vantorel-signer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(vantorel-signer vantorel_resources)
vantorel_warnings(vantorel-signer)

install(TARGETS vantorel-signer RUNTIME DESTINATION bin)
install(FILES ${VANTOREL_RESOURCES} DESTINATION "share/${VANTOREL_APP_NAME}")
# Desktop integration: links of the vantorel-signer scheme start the client with the link as %u.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/vantorel-signer.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/logo.png DESTINATION share/pixmaps RENAME vantorel-signer.png)
# The entry becomes the handler of its scheme in the prefix's own desktop database, as a
# distribution's package triggers do; a staged install (DESTDIR) leaves that to the package.
find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
if(UPDATE_DESKTOP_DATABASE)
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      execute_process(COMMAND \"${UPDATE_DESKTOP_DATABASE}\" \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
    endif()")
endif()
