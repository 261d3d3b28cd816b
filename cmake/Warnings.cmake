# Our own targets build with warnings on; third-party headers are included as system headers.
function(vantorel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
