# Records a headless autopilot run of a wave with its state trace, then replays the
# recording without the autopilot from another fresh store: the replay must verify
# against the trace and end with the same result and the same coins.
include(${CMAKE_CURRENT_LIST_DIR}/../support/GameRuns.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(common --headless --scene ${SCENE} --fixed-dt 0.02 --seed ${SEED})
execute_process(COMMAND ${DEADAXLE} ${own_addresses} ${common} --data-dir ${WORK}/recorded --log ${WORK}/recorded.log --autopilot
                        --max-seconds 400 --record ${WORK}/run.json --trace-hash ${WORK}/trace.txt
                TIMEOUT ${run_limit} RESULT_VARIABLE status)
check_run("${status}" "the recorded run of ${SCENE} to end")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the recorded run exited with ${status}")
endif()
execute_process(COMMAND ${DEADAXLE} ${own_addresses} ${common} --data-dir ${WORK}/replayed --log ${WORK}/replayed.log
                        --script ${WORK}/run.json --verify-trace ${WORK}/trace.txt --max-seconds 400
                TIMEOUT ${run_limit} RESULT_VARIABLE status)
check_run("${status}" "the replay of ${SCENE} to end")
file(READ ${WORK}/recorded.log recorded)
file(READ ${WORK}/replayed.log replayed)
if(NOT status EQUAL 0)
  string(REGEX MATCH "Trace differs[^\n]*" why "${replayed}")
  message(FATAL_ERROR "the replay exited with ${status}: ${why}")
endif()

function(result log out)
  string(REGEX MATCH "Finished Game With (Success|Fail)" line "${log}")
  if(NOT line)
    message(FATAL_ERROR "a run did not finish its wave")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
function(coins data out)
  execute_process(COMMAND ${DEADAXLE} --data-dir ${data} prefs get Currency OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
result("${recorded}" first)
result("${replayed}" second)
coins(${WORK}/recorded first_coins)
coins(${WORK}/replayed second_coins)
if(NOT first STREQUAL second OR NOT first_coins STREQUAL second_coins)
  message(FATAL_ERROR "recorded: ${first} with ${first_coins} coins; replayed: ${second} with ${second_coins} coins")
endif()
string(FIND "${replayed}" "Trace verified" verified)
if(verified EQUAL -1)
  message(FATAL_ERROR "the replay did not verify its trace")
endif()
message(STATUS "${SCENE} seed ${SEED}: ${first} with ${first_coins} coins, replayed to the same trace")
