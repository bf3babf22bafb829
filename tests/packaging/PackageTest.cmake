# Builds the package, unpacks it with dpkg -x, checks what it holds and depends on,
# starts the unpacked game headless for 100 frames (no --assets, no --data-dir: it
# must find its own assets and use the XDG folders of a fresh home), and runs
# desktop-file-validate and appstreamcli validate on the installed files.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)

function(run)
  cmake_parse_arguments(ARG "" "OUTPUT" "COMMAND" ${ARGN})
  execute_process(COMMAND ${ARG_COMMAND} TIMEOUT 300 RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(JOIN " " line ${ARG_COMMAND})
    message(FATAL_ERROR "${line} exited with ${status}:\n${out}\n${err}")
  endif()
  if(ARG_OUTPUT)
    set(${ARG_OUTPUT} "${out}${err}" PARENT_SCOPE)
  endif()
endfunction()

function(expect text haystack what)
  string(FIND "${haystack}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what} lacks \"${text}\":\n${haystack}")
  endif()
endfunction()

run(COMMAND cpack --config ${CPACK_CONFIG} -B ${WORK}/pkg)
file(GLOB debs ${WORK}/pkg/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK}/pkg, found: ${debs}")
endif()

# The dependencies are the runtime packages of the libraries the game links.
run(COMMAND dpkg-deb -f ${debs} Depends OUTPUT depends)
foreach(package libsdl2-2.0-0 libsdl2-image-2.0-0 libopenal1 libsqlite3-0 libcurl4 libbullet libspdlog1 xdg-utils)
  expect(${package} "${depends}" "Depends")
endforeach()

set(root ${WORK}/root)
run(COMMAND dpkg -x ${debs} ${root})
set(game ${root}/usr/bin/deadaxle)

run(COMMAND ${game} --version OUTPUT version)
if(NOT version STREQUAL "deadaxle ${VERSION}\n")
  message(FATAL_ERROR "--version printed \"${version}\"")
endif()

# A start as a new player would make it: a fresh home, no sound card, no options but
# the service addresses, which no test leaves at the development backend's default.
include(${CMAKE_CURRENT_LIST_DIR}/../support/GameRuns.cmake)
run(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=XDG_STATE_HOME --unset=XDG_CONFIG_HOME
            HOME=${WORK}/home ${game} --headless --frames 100 --fixed-dt 0.02 ${own_addresses}
    OUTPUT console)
foreach(noise "ALSA lib" "AL lib" "[ALSOFT]")
  string(FIND "${console}" "${noise}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "library lines reached the terminal:\n${console}")
  endif()
endforeach()
set(logFile ${WORK}/home/.local/state/deadaxle/deadaxle.log)
if(NOT EXISTS ${logFile})
  message(FATAL_ERROR "no log in the XDG state folder (${logFile})")
endif()
file(READ ${logFile} log)
expect("Assets: ${root}/usr/share/deadaxle" "${log}" "the log")
if(NOT EXISTS ${WORK}/home/.local/share/deadaxle)
  message(FATAL_ERROR "no data folder in the XDG data folder")
endif()

set(desktop ${root}/usr/share/applications/org.deadaxle.DeadAxle.desktop)
run(COMMAND desktop-file-validate ${desktop} OUTPUT complaints)
if(NOT complaints STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${complaints}")
endif()
run(COMMAND appstreamcli validate --no-net ${root}/usr/share/metainfo/org.deadaxle.DeadAxle.metainfo.xml)

foreach(size 16 24 32 48 64 128 256 512)
  set(icon ${root}/usr/share/icons/hicolor/${size}x${size}/apps/deadaxle.png)
  run(COMMAND file ${icon} OUTPUT kind)
  expect("PNG image data, ${size} x ${size}" "${kind}" "the ${size} px icon")
endforeach()

file(READ ${root}/usr/lib/systemd/user/deadaxle-reminders.service service)
expect("ExecStart=/usr/bin/deadaxle notifications deliver" "${service}" "the reminders service")
file(READ ${root}/usr/lib/systemd/user/deadaxle-reminders.timer timer)
expect("WantedBy=timers.target" "${timer}" "the reminders timer")
