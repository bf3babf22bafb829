# The campaign started on stores a player can leave behind: it never waits in the
# garage. CASE=coins: coins to spend from the first frame on (the shop must wait
# for the garage to be built, then buy, then play wave 1). CASE=unowned: the
# stored choice is a vehicle that is not owned (the campaign drives an owned one
# and plays). Each run ends at --max-seconds; it must have started wave 1.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/RunChecks.cmake)

function(prefs)
  execute_process(COMMAND ${DEADAXLE} --data-dir ${WORK} prefs ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "prefs ${ARGN} failed")
  endif()
endfunction()

if(CASE STREQUAL "coins")
  prefs(set Currency int 5000)
  set(expected "Campaign: bought" "coins left, on to wave 1" "Started Game")
elseif(CASE STREQUAL "unowned")
  prefs(set Currency int 100)
  prefs(set SelectedPlayerVehicleIndex int 2)
  set(expected "Campaign: drives Vehicle_Scout, the stored choice is not owned" "on to wave 1" "Started Game")
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()

execute_process(COMMAND ${DEADAXLE} --campaign --headless --data-dir ${WORK} --fixed-dt 0.02 --seed 1
                        --max-seconds 40 --log ${WORK}.log
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
file(READ ${WORK}.log log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the campaign exited with ${status}:\n${err}\n${log}")
endif()
expect_in_order(${expected})
