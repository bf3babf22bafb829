# A run started in a wave's scene from a fresh store plays that wave: the store
# selects it (unlocked for the run) and the summary line names it.
include(${CMAKE_CURRENT_LIST_DIR}/../support/GameRuns.cmake)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${DEADAXLE} ${own_addresses} --headless --data-dir ${WORK} ${CHOICE} --autopilot --fixed-dt 0.02 --seed 1
                        --max-seconds 400 --log ${WORK}.log
                TIMEOUT ${run_limit} RESULT_VARIABLE status)
check_run("${status}" "wave ${WAVE} (${SCENE}) to end")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run exited with ${status}")
endif()
file(READ ${WORK}.log log)
foreach(text "Selected wave ${WAVE} (${SCENE}), unlocked for this run" "Wave ${WAVE} result:")
  string(FIND "${log}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "\"${text}\" is missing from the log")
  endif()
endforeach()
