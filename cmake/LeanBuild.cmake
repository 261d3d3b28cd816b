# VANTOREL_LEAN_BUILD, on in scripts/test.sh and so in CI, makes a clean build of everything
# cost about half as much CPU time:
# - each test program, the resource classes, the client's transport core, the facade and the
#   application compile as one translation unit: their files include the same heavy headers
#   (GoogleTest, cpprest's HTTP client, JSON and tasks, wxWidgets) and instantiate the same
#   templates, once per target instead of once per file;
# - test code carries line tables only (-g1): stack traces keep functions and lines, and full
#   debug information for the tests' template-heavy code was a quarter of the build.
# The product code keeps its flags. Every other build compiles each file alone, so a file
# that lacks an include still fails there. Within a unit, names in unnamed namespaces must be
# unique: a file that repeats one stays out of the unit (SKIP_UNITY_BUILD_INCLUSION, with the
# reason beside it).
option(VANTOREL_LEAN_BUILD "Single-unit test programs with line tables only (clean builds in CI)" OFF)

function(vantorel_unity_build target)
  if(VANTOREL_LEAN_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
endfunction()

function(vantorel_test_code target)
  if(VANTOREL_LEAN_BUILD AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
    # After the build type's -g: the last -g option counts.
    target_compile_options(${target} PRIVATE -g1)
  endif()
endfunction()
