# A headless run with --record writes a script that --script plays back: the
# replay quits where the recorded run ended. Called by CTest with -DDEADAXLE=...
# -DWORK=...
include(${CMAKE_CURRENT_LIST_DIR}/../../support/GameRuns.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${DEADAXLE} ${own_addresses} --headless --scene Test_Drive --frames 30 --fixed-dt 0.02 --seed 1
          --data-dir ${WORK}/data --record ${WORK}/run.json --log ${WORK}/record.log
  TIMEOUT ${run_limit} RESULT_VARIABLE status)
check_run("${status}" "the recorded 30 frames")
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/run.json)
  message(FATAL_ERROR "the recorded run failed (${status}) or wrote no file")
endif()
execute_process(
  COMMAND ${DEADAXLE} ${own_addresses} --headless --scene Test_Drive --fixed-dt 0.02 --seed 1 --max-seconds 10
          --data-dir ${WORK}/data --script ${WORK}/run.json --log ${WORK}/replay.log
  TIMEOUT ${run_limit} RESULT_VARIABLE status)
check_run("${status}" "the replay to quit")
file(STRINGS ${WORK}/replay.log quit REGEX "Script: quit at")
if(NOT status EQUAL 0 OR NOT quit MATCHES "quit at 0.60 s")
  message(FATAL_ERROR "the replay failed (${status}) or did not end at 0.60 s: ${quit}")
endif()
