#!/usr/bin/env bash
# Builds the libraries the browser build links with (SDL2, Bullet, SQLite, Dear ImGui) from Debian's
# source packages, once, into a cache folder: a second run with everything there does nothing.
# Usage: scripts/web/deps.sh DEPS_DIR [JOBS]
set -euo pipefail

deps=$(realpath -m "${1:?usage: deps.sh DEPS_DIR [JOBS]}")
jobs=${2:-2}
src="$deps/src"
prefix="$deps/prefix"
mkdir -p "$src" "$prefix"

# Debian's source packages, fetched without touching the system's apt sources.
fetch_sources() {
  local apt="$deps/apt"
  mkdir -p "$apt/lists/partial"
  printf 'deb-src http://deb.debian.org/debian bookworm main\n' > "$apt/sources.list"
  local opts=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=-"
              -o "Dir::State::Lists=$apt/lists" -o "Debug::NoDropPrivs=true")
  if [ ! -e "$apt/updated" ]; then
    apt-get "${opts[@]}" update -qq
    touch "$apt/updated"
  fi
  (cd "$src" && apt-get "${opts[@]}" source --download-only -qq "$@")
}

unpack() { # unpack NAME GLOB: the upstream tarball of a source package into $src/NAME
  local name=$1 glob=$2
  [ -d "$src/$name" ] && return 0
  local tarball
  tarball=$(ls "$src"/$glob 2>/dev/null | head -1)
  [ -n "$tarball" ] || { echo "deps: no $glob in $src" >&2; exit 1; }
  mkdir -p "$src/$name.tmp"
  tar -xf "$tarball" -C "$src/$name.tmp" --strip-components=1
  mv "$src/$name.tmp" "$src/$name"
}

need=()
[ -e "$prefix/lib/libSDL2.a" ] || need+=(libsdl2)
[ -e "$prefix/lib/libBulletCollision.a" ] || need+=(bullet)
[ -e "$prefix/lib/libsqlite3.a" ] || need+=(sqlite3)
[ -e "$prefix/lib/libimgui.a" ] || need+=(imgui)
[ ${#need[@]} -eq 0 ] && exit 0
fetch_sources "${need[@]}"

if [[ " ${need[*]} " == *" libsdl2 "* ]]; then
  echo "deps: building SDL2 (a few minutes)"
  unpack sdl2 'libsdl2_*.orig.tar.gz'
  emcmake cmake -S "$src/sdl2" -B "$deps/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF > "$deps/build-sdl2.log"
  cmake --build "$deps/build/sdl2" -j "$jobs" >> "$deps/build-sdl2.log"
  cmake --install "$deps/build/sdl2" >> "$deps/build-sdl2.log"
fi

if [[ " ${need[*]} " == *" bullet "* ]]; then
  echo "deps: building Bullet"
  unpack bullet 'bullet_*.orig.tar.xz'
  emcmake cmake -S "$src/bullet" -B "$deps/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF > "$deps/build-bullet.log"
  cmake --build "$deps/build/bullet" -j "$jobs" >> "$deps/build-bullet.log"
  cmake --install "$deps/build/bullet" >> "$deps/build-bullet.log"
fi

if [[ " ${need[*]} " == *" sqlite3 "* ]]; then
  echo "deps: building SQLite"
  unpack sqlite3 'sqlite3_*.orig.tar.xz'
  # Debian ships SQLite's full source tree: its own makefile writes the one-file amalgamation (with tclsh).
  if [ ! -e "$src/sqlite3/bld/sqlite3.c" ]; then
    mkdir -p "$src/sqlite3/bld"
    (cd "$src/sqlite3/bld" && ../configure --disable-tcl > configure.log && make sqlite3.c > make.log)
  fi
  # No WAL: it needs shared memory, which the browser's file system lacks (the store keeps a rollback journal).
  mkdir -p "$deps/build/sqlite3" "$prefix/include"
  emcc -O2 -c "$src/sqlite3/bld/sqlite3.c" -o "$deps/build/sqlite3/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_OMIT_WAL
  emar rcs "$prefix/lib/libsqlite3.a" "$deps/build/sqlite3/sqlite3.o"
  cp "$src/sqlite3/bld/sqlite3.h" "$prefix/include/"
fi

if [[ " ${need[*]} " == *" imgui "* ]]; then
  echo "deps: building Dear ImGui"
  unpack imgui 'imgui_*.orig.tar.xz'
  mkdir -p "$deps/build/imgui" "$prefix/include/imgui"
  objs=()
  # The core and the two backends the engine uses (SDL2 events, OpenGL ES 3 drawing).
  for f in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
    o="$deps/build/imgui/$(basename "$f").o"
    em++ -O2 -c "$src/imgui/$f.cpp" -o "$o" -I"$src/imgui" -I"$prefix/include/SDL2" -sUSE_SDL=0
    objs+=("$o")
  done
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  cp "$src/imgui"/imgui.h "$src/imgui"/imconfig.h "$src/imgui"/imgui_internal.h "$src/imgui"/imstb_*.h \
    "$prefix/include/imgui/"
  mkdir -p "$prefix/include/imgui/backends"
  cp "$src/imgui"/backends/imgui_impl_sdl.h "$src/imgui"/backends/imgui_impl_opengl3*.h "$prefix/include/imgui/backends/"
fi
echo "deps: ready in $prefix"
