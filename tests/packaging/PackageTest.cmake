# The release package from end to end:
# 1. a release build nested in this build tree (configured once, then brought up
#    to date) makes only what the package holds, and CPack packs it;
# 2. the package's fields and lintian's verdict (no error or warning that the
#    package's override file does not explain);
# 3. dpkg installs it into an empty root of its own (its maintainer scripts run
#    with DPKG_ROOT, as in a chroot-less install), where the installed game starts
#    headless on its own assets, draws the garage and a wave with the system's font
#    (the AppStream screenshots, kept beside the package), and the installed
#    backend serves its installed content;
# 4. dpkg removes and purges it, and nothing is left in the root but dpkg's own
#    database.
#
# -DSOURCE, -DBUILD (the nested build folder), -DWORK, -DVERSION.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/screenshots)

function(run)
  cmake_parse_arguments(ARG "" "OUTPUT;TIMEOUT" "COMMAND" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  execute_process(COMMAND ${ARG_COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT ${ARG_TIMEOUT})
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

function(expect_not text haystack what)
  string(FIND "${haystack}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${what} has \"${text}\":\n${haystack}")
  endif()
endfunction()

# --- 1. The release build and the package --------------------------------------
string(TIMESTAMP started "%s")
if(NOT EXISTS ${BUILD}/CMakeCache.txt)
  run(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja
              -DCMAKE_BUILD_TYPE=Release -DDEADAXLE_TESTS=OFF -DDEADAXLE_BENCH=OFF
              -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON)
endif()
# As many compilers as the machine has cores, but no more than four: the other
# tests run beside this one.
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE)
if(cores GREATER 4)
  set(cores 4)
endif()
# The compiler's lines go to a log; its end is shown when the build fails.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target deadaxle_package_contents -j ${cores}
                OUTPUT_FILE ${BUILD}/build.log ERROR_FILE ${BUILD}/build.log RESULT_VARIABLE status TIMEOUT 3000)
if(NOT status EQUAL 0)
  file(STRINGS ${BUILD}/build.log lines)
  list(LENGTH lines count)
  math(EXPR from "${count} - 40")
  if(from LESS 0)
    set(from 0)
  endif()
  list(SUBLIST lines ${from} 40 tail)
  string(JOIN "\n" tail ${tail})
  message(FATAL_ERROR "the release build failed (${status}); the end of ${BUILD}/build.log:\n${tail}")
endif()
string(TIMESTAMP built "%s")
math(EXPR seconds "${built} - ${started}")
message(STATUS "The release build took ${seconds} s")

run(COMMAND cpack --config ${BUILD}/CPackConfig.cmake -B ${WORK}/pkg)
file(GLOB deb ${WORK}/pkg/*.deb)
list(LENGTH deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK}/pkg, found: ${deb}")
endif()
file(SIZE ${deb} size)
message(STATUS "${deb}: ${size} bytes")

# --- 2. Its fields and lintian -------------------------------------------------
run(COMMAND dpkg-deb -f ${deb} Version OUTPUT packageVersion)
if(NOT packageVersion STREQUAL "${VERSION}\n")
  message(FATAL_ERROR "the package's version is \"${packageVersion}\", the project's ${VERSION}")
endif()
# The libraries the programs link, the system's fonts and the link handler.
run(COMMAND dpkg-deb -f ${deb} Depends OUTPUT depends)
foreach(package libsdl2-2.0-0 libsdl2-image-2.0-0 libopenal1 libsqlite3-0 libcurl4 libbullet libspdlog1 libcpp-httplib
                fonts-dejavu-core fonts-bebas-neue xdg-utils)
  expect(${package} "${depends}" "Depends")
endforeach()

# Every tag is shown, the overridden ones too; the package passes when no error or
# warning is left unexplained.
execute_process(COMMAND lintian --display-info --show-overrides --fail-on error,warning ${deb}
                RESULT_VARIABLE status OUTPUT_VARIABLE lintianOut ERROR_VARIABLE lintianErr TIMEOUT 600)
message(STATUS "lintian (exit status ${status}):\n${lintianOut}${lintianErr}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian finds errors or warnings the override file does not explain")
endif()

# --- 3. Installed into a root of its own ---------------------------------------
# The root holds dpkg's database and the folders that systemd gives every system
# (where deb-systemd-helper keeps its links and records); after the purge it must
# be as it was.
set(root ${WORK}/root)
file(MAKE_DIRECTORY ${root}/var/lib/dpkg/info ${root}/var/lib/dpkg/updates ${root}/var/lib/dpkg/triggers
                    ${root}/etc/systemd/user ${root}/var/lib/systemd)
file(TOUCH ${root}/var/lib/dpkg/status)
file(GLOB_RECURSE before LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
list(FILTER before EXCLUDE REGEX "^var/lib/dpkg/.")
# The empty root has none of the dependencies; its maintainer scripts run with
# DPKG_ROOT set instead of in a chroot (which would need a whole system).
set(dpkg dpkg --root=${root} --log=${WORK}/dpkg.log --force-script-chrootless --force-depends --force-not-root)
run(COMMAND ${dpkg} --install ${deb})
run(COMMAND dpkg-deb --contents ${deb} OUTPUT contents)
message(STATUS "What the package installs:\n${contents}")

set(game ${root}/usr/games/deadaxle)
foreach(file ${game} ${root}/usr/games/deadaxle-backend)
  run(COMMAND file -L ${file} OUTPUT kind)
  expect("stripped" "${kind}" "${file}")
  expect_not("not stripped" "${kind}" "${file}")
endforeach()
# The changelog's newest entry is the version --version prints.
run(COMMAND ${game} --version OUTPUT printed)
if(NOT printed STREQUAL "deadaxle ${VERSION}\n")
  message(FATAL_ERROR "--version printed \"${printed}\"")
endif()
execute_process(COMMAND gzip -dc ${root}/usr/share/doc/deadaxle/changelog.gz OUTPUT_FILE ${WORK}/changelog)
run(COMMAND dpkg-parsechangelog -l ${WORK}/changelog -S Version OUTPUT logged)
if(NOT logged STREQUAL "${VERSION}\n")
  message(FATAL_ERROR "the changelog's newest version is \"${logged}\"")
endif()
# The postinst enabled the reminders timer for every user.
set(wants ${root}/etc/systemd/user/timers.target.wants/deadaxle-reminders.timer)
if(NOT IS_SYMLINK ${wants})
  message(FATAL_ERROR "the reminders timer is not enabled for the users (${wants})")
endif()
file(READ_SYMLINK ${wants} target)
if(NOT target STREQUAL "/usr/lib/systemd/user/deadaxle-reminders.timer")
  message(FATAL_ERROR "the timer's link points at ${target}")
endif()
file(READ ${root}/usr/lib/systemd/user/deadaxle-reminders.service service)
expect("ExecStart=/usr/games/deadaxle notifications deliver" "${service}" "the reminders service")

# A start as a new player would make it: a fresh home, no sound card, no options but
# the service addresses, which no test leaves at the development backend's default.
include(${CMAKE_CURRENT_LIST_DIR}/../support/GameRuns.cmake)
set(fresh ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=XDG_STATE_HOME --unset=XDG_CONFIG_HOME HOME=${WORK}/home)
run(COMMAND ${fresh} ${game} --headless --frames 100 --fixed-dt 0.02 ${own_addresses} OUTPUT console)
foreach(noise "ALSA lib" "AL lib" "[ALSOFT]")
  expect_not("${noise}" "${console}" "the terminal")
endforeach()
set(logFile ${WORK}/home/.local/state/deadaxle/deadaxle.log)
if(NOT EXISTS ${logFile})
  message(FATAL_ERROR "no log in the XDG state folder (${logFile})")
endif()
file(READ ${logFile} log)
expect("Assets: ${root}/usr/share/games/deadaxle" "${log}" "the log")
if(NOT EXISTS ${WORK}/home/.local/share/deadaxle)
  message(FATAL_ERROR "no data folder in the XDG data folder")
endif()

# The AppStream screenshots, drawn by the installed game in an offscreen window
# (frames of a tenth of a second, so that few are drawn): the garage once it has
# loaded, and wave 8 in the town once its crowd is out, with the autopilot
# driving. Their texts are in DejaVu Sans and Bebas Neue from the system: the
# package carries no font. Their service addresses are unreachable ones, so that
# whatever listens on the development backend's address cannot put a consent
# popup in the picture.
foreach(shot "garage;--frames;40" "wave;--wave;8;--autopilot;--frames;115")
  list(POP_FRONT shot name)
  file(REMOVE_RECURSE ${WORK}/shot-data)
  run(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ${game} --data-dir ${WORK}/shot-data
              --window-size 1280x720 --fixed-dt 0.1 --seed 1 ${own_addresses} ${shot}
              --screenshot ${WORK}/screenshots/${name}.png
      TIMEOUT 600)
  file(READ ${WORK}/shot-data/deadaxle.log shotLog)
  expect_not("font was not found" "${shotLog}" "the log of the ${name} screenshot")
  run(COMMAND file ${WORK}/screenshots/${name}.png OUTPUT kind)
  expect("PNG image data, 1280 x 720" "${kind}" "the ${name} screenshot")
endforeach()

set(metainfo ${root}/usr/share/metainfo/org.deadaxle.DeadAxle.metainfo.xml)
run(COMMAND appstreamcli validate --no-net ${metainfo})
file(READ ${metainfo} appstream)
foreach(name garage wave)
  expect("/screenshots/${VERSION}/${name}.png</image>" "${appstream}" "the AppStream file")
endforeach()
expect("<release version=\"${VERSION}\"" "${appstream}" "the AppStream file")
set(desktop ${root}/usr/share/applications/org.deadaxle.DeadAxle.desktop)
run(COMMAND desktop-file-validate ${desktop} OUTPUT complaints)
if(NOT complaints STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${complaints}")
endif()
foreach(size 16 24 32 48 64 128 256 512)
  run(COMMAND file ${root}/usr/share/icons/hicolor/${size}x${size}/apps/deadaxle.png OUTPUT kind)
  expect("PNG image data, ${size} x ${size}" "${kind}" "the ${size} px icon")
endforeach()

# The installed backend serves the installed content (it says where from in its
# second line, then waits for a signal; the time limit ends it).
execute_process(COMMAND ${root}/usr/games/deadaxle-backend --port 0 OUTPUT_VARIABLE served TIMEOUT 3)
expect("Serving ${root}/usr/share/games/deadaxle/backend on http://127.0.0.1:" "${served}" "the backend's output")

# --- 4. Removed and purged ------------------------------------------------------
run(COMMAND ${dpkg} --remove deadaxle)
if(EXISTS ${game})
  message(FATAL_ERROR "the game is still there after the package was removed")
endif()
run(COMMAND ${dpkg} --purge deadaxle)
execute_process(COMMAND dpkg-query --admindir=${root}/var/lib/dpkg -W -f=\${db:Status-Status} deadaxle
                OUTPUT_VARIABLE state ERROR_VARIABLE err)
if(NOT state STREQUAL "" AND NOT state STREQUAL "not-installed")
  message(FATAL_ERROR "dpkg still knows the package after the purge: \"${state}\" ${err}")
endif()
file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
list(FILTER after EXCLUDE REGEX "^var/lib/dpkg/.")
if(NOT after STREQUAL before)
  list(REMOVE_ITEM after ${before})
  string(JOIN "\n  " left ${after})
  message(FATAL_ERROR "the purge left behind in ${root}:\n  ${left}")
endif()
file(GLOB scripts ${root}/var/lib/dpkg/info/deadaxle.*)
if(scripts)
  message(FATAL_ERROR "the purge left dpkg's files of the package: ${scripts}")
endif()
