# A run started in a wave's scene from a fresh store plays that wave: the store
# selects it (unlocked for the run) and the summary line names it.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${DEADAXLE} --headless --data-dir ${WORK} ${CHOICE} --autopilot --fixed-dt 0.02 --seed 1
                        --max-seconds 400 --log ${WORK}.log
                RESULT_VARIABLE status)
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
