# A wave filled with walkers (--zombies) and timed (--frame-times): the wave has
# them all, and the run ends with the frame times of the frames it was played.
include(${CMAKE_CURRENT_LIST_DIR}/../support/GameRuns.cmake)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${DEADAXLE} ${own_addresses} --headless --data-dir ${WORK} --wave 1 --zombies 40 --autopilot
                        --fixed-dt 0.02 --seed 1 --jobs 1 --frames 800 --frame-times --log ${WORK}.log
                TIMEOUT ${run_limit} RESULT_VARIABLE status)
check_run("${status}" "800 frames of wave 1 with 40 walkers")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run exited with ${status}")
endif()
file(READ ${WORK}.log log)
string(FIND "${log}" "Wave 1 has 40 walkers for this run" at)
if(at EQUAL -1)
  message(FATAL_ERROR "\"Wave 1 has 40 walkers for this run\" is missing from the log")
endif()
# The countdown's frames are not the wave's: fewer than the 800 of the run are timed.
if(NOT log MATCHES "Frame times: 40 zombies, ([0-9]+) frames, mean [0-9.]+ ms, median [0-9.]+ ms, 95th percentile [0-9.]+ ms")
  message(FATAL_ERROR "no frame times of 40 zombies in the log:\n${log}")
endif()
if(CMAKE_MATCH_1 LESS 100 OR CMAKE_MATCH_1 GREATER_EQUAL 800)
  message(FATAL_ERROR "${CMAKE_MATCH_1} wave frames timed, expected the frames after the countdown")
endif()
