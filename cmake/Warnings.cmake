# Our own targets build with a strict warning set; third-party headers are included as system
# headers. CI turns the warnings into errors (scripts/test.sh); a developer build only shows them.
option(VANTOREL_WERROR "Treat warnings in our own code as errors" OFF)
set(VANTOREL_WARNING_FLAGS
  -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor
  -Wformat=2)
function(vantorel_warnings target)
  target_compile_options(${target} PRIVATE ${VANTOREL_WARNING_FLAGS})
  if(VANTOREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
