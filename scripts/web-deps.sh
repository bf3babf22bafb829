#!/usr/bin/env bash
# Builds the third-party libraries of the browser build with Emscripten, from
# Debian's own source packages at pinned versions, into a prefix in the build tree:
#   scripts/web-deps.sh [BUILD_DIR]     (default build/web)
# leaves BUILD_DIR/deps/prefix (headers, static libraries, CMake and pkg-config
# files) and BUILD_DIR/deps/em-cache, the writable copy of Emscripten's cache that
# every later Emscripten step of the build uses. Each library is built once; a
# library whose stamp file names the pinned version is left as it is.
#
# Header-only libraries (JSON, GLM, fmt, spdlog, CLI11, stb) are taken from the
# Debian -dev packages already installed for the desktop build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/web}
deps=$root/$build/deps
mkdir -p "$deps/src" "$deps/prefix"

# The pinned source packages: the versions of Debian 12 that the desktop build
# links against, so that both builds run the same library code.
sdl=libsdl2=2.26.5+dfsg-1
sdl_image=libsdl2-image=2.6.3+dfsg-1
bullet=bullet=3.24+dfsg-2
sqlite=sqlite3=3.40.1-2+deb12u2
imgui=imgui=1.86+ds-1
ogg=libogg=1.3.5-3
vorbis=libvorbis=1.3.7-1
# Bumped when what the script builds from the same versions changes.
recipe=3

jobs=${WEB_DEPS_JOBS:-$(nproc)}
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

# --- tools: Emscripten, tclsh for SQLite's amalgamation, fontTools for the page's fonts
need=()
for p in emscripten tcl dpkg-dev python3-fonttools; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing missing packages: ${need[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${need[@]}"
fi

# --- source lines: apt-get source needs deb-src entries for the archive the
# machine already uses. Add them once, beside the machine's own list.
if ! grep -rqs '^\s*\(Types:.*deb-src\|deb-src\)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding Debian source lines (/etc/apt/sources.list.d/deadaxle-src.sources)"
  "${sudo[@]}" tee /etc/apt/sources.list.d/deadaxle-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q
fi

# --- Emscripten's cache: Debian's is read-only, so the build works on a copy.
export EM_CACHE=$deps/em-cache
if [ ! -f "$EM_CACHE/.copied" ]; then
  rm -rf "$EM_CACHE"
  cp -r /usr/share/emscripten/cache "$EM_CACHE"
  touch "$EM_CACHE/.copied"
fi

# Unpacks a pinned source package into $deps/src and prints its folder.
unpack() {
  local pinned=$1 name=${1%%=*} version=${1#*=}
  local upstream=${version%-*}
  upstream=${upstream#*:}
  local dir=$deps/src/$name-$upstream
  if [ ! -d "$dir" ]; then
    (cd "$deps/src" && apt-get source -q --download-only "$pinned" >/dev/null 2>&1) ||
      { echo "apt-get source $pinned failed" >&2; exit 1; }
    (cd "$deps/src" && dpkg-source -q -x --no-check "${name}_${version#*:}.dsc" "$dir" >/dev/null)
  fi
  echo "$dir"
}

# Runs a build step once per pinned version.
stamp() { [ "$(cat "$deps/$1.stamp" 2>/dev/null)" = "$2" ]; }
done_with() { echo "$2" >"$deps/$1.stamp"; }

cmake_lib() {
  local src=$1 name=$2
  shift 2
  emcmake cmake -S "$src" -B "$deps/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps/prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build-$name.log" 2>&1
  cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/build-$name.log" 2>&1
  cmake --install "$deps/build-$name" >>"$deps/build-$name.log" 2>&1
}

if ! stamp sdl2 "$sdl"; then
  echo "Building SDL2 for the browser ($sdl)"
  cmake_lib "$(unpack "$sdl")" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  done_with sdl2 "$sdl"
fi

if ! stamp sdl2_image "$sdl_image"; then
  echo "Building SDL2_image for the browser ($sdl_image)"
  # PNG and JPEG through the library's own stb decoder: no libpng or libjpeg.
  cmake_lib "$(unpack "$sdl_image")" sdl2_image -DSDL2_DIR="$deps/prefix/lib/cmake/SDL2" \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON
  done_with sdl2_image "$sdl_image"
fi

if ! stamp bullet "$bullet"; then
  echo "Building Bullet for the browser ($bullet)"
  # Single precision, as the desktop build; only the libraries the game links.
  cmake_lib "$(unpack "$bullet")" bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_DOUBLE_PRECISION=OFF
  done_with bullet "$bullet"
fi

if ! stamp sqlite3 "$sqlite"; then
  echo "Building SQLite for the browser ($sqlite)"
  src=$(unpack "$sqlite")
  amal=$deps/build-sqlite3
  mkdir -p "$amal"
  # The amalgamation is generated by the host's tools, then compiled for the browser.
  (cd "$amal" && "$src/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >make.log 2>&1)
  emcc -O2 -c "$amal/sqlite3.c" -o "$amal/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1
  emar rcs "$deps/prefix/lib/libsqlite3.a" "$amal/sqlite3.o"
  cp "$amal/sqlite3.h" "$amal/sqlite3ext.h" "$deps/prefix/include/" 2>/dev/null ||
    { mkdir -p "$deps/prefix/include" && cp "$amal/sqlite3.h" "$deps/prefix/include/"; }
  done_with sqlite3 "$sqlite"
fi

if ! stamp vorbis "$ogg.$vorbis"; then
  echo "Building Ogg Vorbis for the browser ($ogg, $vorbis)"
  # The music is Ogg Vorbis: the game decodes it, the sound generator encodes it.
  # Their sources compiled directly (their configure scripts cannot size types
  # under Emscripten); the one generated header is written here.
  ogg_src=$(unpack "$ogg")
  vorbis_src=$(unpack "$vorbis")
  out=$deps/build-vorbis
  mkdir -p "$out" "$deps/prefix/include/ogg" "$deps/prefix/include/vorbis"
  sed -e 's/@INCLUDE_INTTYPES_H@/1/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/1/' \
      -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
      -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' \
      "$ogg_src/include/ogg/config_types.h.in" >"$deps/prefix/include/ogg/config_types.h"
  cp "$ogg_src"/include/ogg/ogg.h "$ogg_src"/include/ogg/os_types.h "$deps/prefix/include/ogg/"
  cp "$vorbis_src"/include/vorbis/*.h "$deps/prefix/include/vorbis/"
  objs=()
  for f in "$ogg_src"/src/bitwise.c "$ogg_src"/src/framing.c; do
    emcc -O2 -c "$f" -I"$deps/prefix/include" -o "$out/ogg_$(basename "${f%.c}").o"
    objs+=("$out/ogg_$(basename "${f%.c}").o")
  done
  emar rcs "$deps/prefix/lib/libogg.a" "${objs[@]}"
  objs=()
  for f in mdct smallft block envelope window lsp lpc analysis synthesis psy info floor1 floor0 res0 mapping0 \
           registry codebook sharedbook lookup bitrate; do
    emcc -O2 -c "$vorbis_src/lib/$f.c" -I"$deps/prefix/include" -I"$vorbis_src/lib" -o "$out/vorbis_$f.o"
    objs+=("$out/vorbis_$f.o")
  done
  emar rcs "$deps/prefix/lib/libvorbis.a" "${objs[@]}"
  emcc -O2 -c "$vorbis_src/lib/vorbisfile.c" -I"$deps/prefix/include" -I"$vorbis_src/lib" -o "$out/vorbisfile.o"
  emar rcs "$deps/prefix/lib/libvorbisfile.a" "$out/vorbisfile.o"
  emcc -O2 -c "$vorbis_src/lib/vorbisenc.c" -I"$deps/prefix/include" -I"$vorbis_src/lib" -o "$out/vorbisenc.o"
  emar rcs "$deps/prefix/lib/libvorbisenc.a" "$out/vorbisenc.o"
  done_with vorbis "$ogg.$vorbis"
fi

if ! stamp imgui "$imgui.$recipe"; then
  echo "Building Dear ImGui for the browser ($imgui)"
  src=$(unpack "$imgui")
  out=$deps/build-imgui
  mkdir -p "$out" "$deps/prefix/include/imgui"
  objs=()
  # The core, the OpenGL backend in its ES 3 (WebGL 2) form, and the std::string helpers.
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp backends/imgui_impl_opengl3.cpp \
           backends/imgui_impl_sdl.cpp misc/cpp/imgui_stdlib.cpp; do
    o=$out/$(basename "${f%.cpp}").o
    em++ -O2 -std=c++20 -DIMGUI_IMPL_OPENGL_ES3 -c "$src/$f" -I"$src" -I"$deps/prefix/include/SDL2" -o "$o"
    objs+=("$o")
  done
  emar rcs "$deps/prefix/lib/libimgui.a" "${objs[@]}"
  mkdir -p "$deps/prefix/include/imgui/backends"
  cp "$src"/imgui.h "$src"/imconfig.h "$src"/imgui_internal.h "$src"/imstb_*.h "$src"/misc/cpp/imgui_stdlib.h \
    "$deps/prefix/include/imgui/"
  cp "$src"/backends/imgui_impl_opengl3.h "$src"/backends/imgui_impl_opengl3_loader.h "$src"/backends/imgui_impl_sdl.h \
    "$deps/prefix/include/imgui/backends/"
  done_with imgui "$imgui.$recipe"
fi

# Header-only libraries from the installed Debian packages, in a folder of their
# own so that the browser build never sees the host's system headers.
headers=$deps/prefix/include
for d in nlohmann glm fmt spdlog CLI stb; do
  [ -e "$headers/$d" ] || ln -s "/usr/include/$d" "$headers/$d"
done
# Khronos' and OpenAL's declarations of what the browser provides: the renderer
# names its OpenGL functions by the core profile's pointer types, and the audio
# device asks for OpenAL Soft's extensions by name (the browser's OpenAL has none,
# which the device handles as on a desktop without them).
for f in GL/glcorearb.h KHR/khrplatform.h AL/al.h AL/alc.h AL/alext.h AL/efx.h; do
  mkdir -p "$headers/$(dirname "$f")"
  [ -e "$headers/$f" ] || ln -s "/usr/include/$f" "$headers/$f"
done

echo "Browser libraries ready in $deps/prefix"
