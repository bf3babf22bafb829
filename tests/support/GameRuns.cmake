# What every run of the game from a test script shares (included by the scripts and
# by tests/CMakeLists.txt for the tests that run the game directly):
# - own_addresses: service addresses nothing listens on, for every run that names
#   none of its own, so that no test reaches the development backend's default
#   address (anything on the machine may listen there);
# - run_limit: the wall-clock limit of one run, and check_run(), which names what a
#   run killed at the limit was waiting for.
set(own_addresses
  --settings-url http://127.0.0.1:1/settings.json
  --local-promo-url http://127.0.0.1:1/promo/local.json
  --random-promo-url http://127.0.0.1:1/promo/random.json
  --geo-url http://127.0.0.1:1/geolocation)
set(run_limit 300)

# Fails when `status` (an execute_process RESULT_VARIABLE) says the run was killed
# at run_limit, naming what it was waiting for.
function(check_run status what)
  if(status MATCHES "timeout")
    message(FATAL_ERROR "still running after ${run_limit} s waiting for ${what}; killed")
  endif()
endfunction()
