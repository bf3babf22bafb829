# Runs a scripted headless test drive twice with the same seed and fixed frame time:
# the car must have moved forward, and both runs must end with the car at the same
# place. Called by CTest with -DDEADAXLE=... -DSCRIPT=... -DWORK=...
include(${CMAKE_CURRENT_LIST_DIR}/../../support/GameRuns.cmake)
foreach(run a b)
  file(REMOVE_RECURSE ${WORK}/${run})
  execute_process(
    COMMAND ${DEADAXLE} ${own_addresses} --headless --scene Test_Drive --script ${SCRIPT} --fixed-dt 0.02 --seed 1
            --data-dir ${WORK}/${run} --log ${WORK}/${run}.log
    TIMEOUT ${run_limit} RESULT_VARIABLE status)
  check_run("${status}" "the scripted drive to quit")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "run ${run} exited with ${status}")
  endif()
  file(STRINGS ${WORK}/${run}.log report REGEX "Script: Car at")
  if(NOT report MATCHES "Car at \\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\\)")
    message(FATAL_ERROR "run ${run} reported no position of the car")
  endif()
  set(z_${run} ${CMAKE_MATCH_3})
  set(at_${run} "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
endforeach()
if(z_a LESS 20)
  message(FATAL_ERROR "the car moved only to z = ${z_a}")
endif()
if(NOT at_a STREQUAL at_b)
  message(FATAL_ERROR "the runs ended apart: (${at_a}) and (${at_b})")
endif()
message(STATUS "both runs ended at (${at_a})")
