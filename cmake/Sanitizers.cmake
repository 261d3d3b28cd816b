# Sanitizer configurations of the whole tree (each in a build directory of its own):
#   VANTOREL_SANITIZE=address  AddressSanitizer with LeakSanitizer and UBSan
#   VANTOREL_SANITIZE=thread   ThreadSanitizer
#   VANTOREL_FUZZ=ON           adds libFuzzer's coverage to every target (clang, address only) and
#                              marks the tree a fuzz build (FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
# The tests of such a tree run with the runtime options and the suppression files of
# tests/sanitizers, which name only faults inside third-party libraries.
set(VANTOREL_SANITIZE OFF CACHE STRING "Sanitizer configuration: OFF, address or thread")
set_property(CACHE VANTOREL_SANITIZE PROPERTY STRINGS OFF address thread)
option(VANTOREL_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(VANTOREL_SANITIZER ${VANTOREL_SANITIZE})
if(VANTOREL_SANITIZER STREQUAL "ON")
  set(VANTOREL_SANITIZER address)
endif()
if(VANTOREL_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  if(VANTOREL_SANITIZER STREQUAL "thread")
    message(FATAL_ERROR "VANTOREL_FUZZ runs under AddressSanitizer; it cannot be combined with VANTOREL_SANITIZE=thread")
  endif()
  set(VANTOREL_SANITIZER address)
  add_compile_options(-fsanitize=fuzzer-no-link)
  # The usual mark of a fuzz build: code may spend less where fuzzing would wait for nothing.
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
endif()

set(suppressions ${CMAKE_CURRENT_LIST_DIR}/../tests/sanitizers)
cmake_path(NORMAL_PATH suppressions)
if(VANTOREL_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(VANTOREL_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_stack_use_after_return=1"
    "LSAN_OPTIONS=suppressions=${suppressions}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${suppressions}/ubsan.supp")
elseif(VANTOREL_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
  set(VANTOREL_SANITIZER_ENVIRONMENT
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${suppressions}/tsan.supp")
elseif(VANTOREL_SANITIZER)
  message(FATAL_ERROR "VANTOREL_SANITIZE must be OFF, address or thread, not '${VANTOREL_SANITIZER}'")
endif()

# CTest reads this file before it runs any test of the tree, so every test and every program
# a test starts (the client of the end-to-end road, say) gets the options.
if(VANTOREL_SANITIZER_ENVIRONMENT)
  set(environment_script "")
  foreach(assignment ${VANTOREL_SANITIZER_ENVIRONMENT})
    string(REGEX MATCH "^[A-Z_]+" variable "${assignment}")
    string(REGEX REPLACE "^[A-Z_]+=" "" value "${assignment}")
    string(APPEND environment_script "set(ENV{${variable}} \"${value}\")\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake "${environment_script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake)
endif()
