# Third-party libraries of the browser build (the `web` preset, Emscripten).
# scripts/web-deps.sh builds them from Debian's source packages into
# DEADAXLE_WEB_DEPS (headers, static libraries). This file gives them the same
# target names as the desktop build's Dependencies.cmake, so that each library of
# the game links the same names in both builds. What the browser provides itself
# (OpenGL ES as WebGL 2, OpenAL, fetch) is linked through Emscripten's own flags.
set(DEADAXLE_WEB_DEPS "${PROJECT_BINARY_DIR}/deps/prefix" CACHE PATH
    "The prefix that scripts/web-deps.sh filled")
if(NOT EXISTS "${DEADAXLE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "The browser libraries are missing from ${DEADAXLE_WEB_DEPS}: scripts/web-deps.sh builds them")
endif()
set(web_include "${DEADAXLE_WEB_DEPS}/include")

# The game reports broken content and failed starts with exceptions, which
# Emscripten only catches when asked to: as WebAssembly's own exceptions, which
# every current browser runs (a smaller and quicker module than Emscripten's
# JavaScript ones, which call out of the module at every call that may throw).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
set(web_lib "${DEADAXLE_WEB_DEPS}/lib")

# An imported interface target with the given include folders, libraries and
# compile definitions: web_target(NAME INCLUDES ... LIBS ... DEFINES ... LINK ...)
function(web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES;LINK;COMPILE" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDES})
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
  if(ARG_DEFINES)
    target_compile_definitions(${name} INTERFACE ${ARG_DEFINES})
  endif()
  if(ARG_COMPILE)
    target_compile_options(${name} INTERFACE ${ARG_COMPILE})
  endif()
  if(ARG_LINK)
    target_link_options(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

web_target(SDL2::SDL2 INCLUDES ${web_include}/SDL2 LIBS ${web_lib}/libSDL2.a)
web_target(PkgConfig::SDL2_IMAGE INCLUDES ${web_include}/SDL2 LIBS ${web_lib}/libSDL2_image.a SDL2::SDL2)
web_target(PkgConfig::BULLET INCLUDES ${web_include}/bullet
  LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
web_target(PkgConfig::VORBISFILE INCLUDES ${web_include}
  LIBS ${web_lib}/libvorbisfile.a ${web_lib}/libvorbis.a ${web_lib}/libogg.a)
web_target(PkgConfig::VORBISENC INCLUDES ${web_include}
  LIBS ${web_lib}/libvorbisenc.a ${web_lib}/libvorbis.a ${web_lib}/libogg.a)
web_target(PkgConfig::SQLITE3 INCLUDES ${web_include} LIBS ${web_lib}/libsqlite3.a)
web_target(PkgConfig::IMGUI INCLUDES ${web_include}/imgui LIBS ${web_lib}/libimgui.a)
# The browser's WebGL 2, spoken as OpenGL ES 3.0.
web_target(OpenGL::GL LINK -sUSE_WEBGL2=1 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1)
web_target(PkgConfig::OPENAL LINK -lopenal)
web_target(PkgConfig::CURL LINK -sFETCH=1)

# Header-only libraries: the installed Debian headers, through the prefix's links
# (never the host's whole /usr/include).
web_target(nlohmann_json::nlohmann_json INCLUDES ${web_include})
web_target(glm::glm INCLUDES ${web_include})
web_target(fmt::fmt INCLUDES ${web_include} DEFINES FMT_HEADER_ONLY)
web_target(spdlog::spdlog INCLUDES ${web_include} DEFINES SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL LIBS fmt::fmt)
web_target(CLI11::CLI11 INCLUDES ${web_include})
