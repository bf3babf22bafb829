# Checks shared by the scripts that run the game and read what it left behind.
# They read ${log} (the run's log text), ${DEADAXLE} and ${WORK} (its data folder).

# Fails unless each text appears in the log, in this order.
function(expect_in_order)
  set(from 0)
  foreach(text ${ARGN})
    string(SUBSTRING "${log}" ${from} -1 rest)
    string(FIND "${rest}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "\"${text}\" is missing from the log, or out of order")
    endif()
    math(EXPR from "${from} + ${at} + 1")
  endforeach()
endfunction()

# The stored value of `key` in `out`, 0 when the key is missing.
function(stored key out)
  execute_process(COMMAND ${DEADAXLE} --data-dir ${WORK} prefs get ${key} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT ${run_limit} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(value 0)
  endif()
  set(${out} ${value} PARENT_SCOPE)
endfunction()
