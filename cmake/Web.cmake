# The browser build (make web): the same engine, game and data compiled with emscripten for
# WebAssembly and WebGL 2. Configured by scripts/web/build.sh with emcmake and
# -DKESTRAVA_WEB_DEPS=<prefix of SDL2, Bullet, SQLite and Dear ImGui built by scripts/web/deps.sh>.
# Writes index.html, index.js, index.wasm and index.data (the data and generated assets) into the
# build folder: any static file server can serve it.
if(NOT KESTRAVA_WEB_DEPS OR NOT EXISTS "${KESTRAVA_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "the browser build needs -DKESTRAVA_WEB_DEPS=<folder> with the libraries of scripts/web/deps.sh (make web builds them)")
endif()
set(deps "${KESTRAVA_WEB_DEPS}")
set(KESTRAVA_WARNINGS -Wall -Wextra)

# Header-only libraries come from the desktop's Debian packages; only their own folders are put on the
# include path, so the system's C headers never mix with emscripten's.
set(web_headers "${CMAKE_BINARY_DIR}/headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(dir glm nlohmann)
  if(NOT EXISTS "${web_headers}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${web_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()

# --- generated assets: the asset tools are built for this machine and run here
find_program(KESTRAVA_HOST_CXX NAMES c++ g++ clang++ PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(KESTRAVA_ASSET_OUT "${CMAKE_BINARY_DIR}/assets")
file(GLOB TOOL_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/*.cpp")
set(GENERATED_ASSET_STAMPS)
foreach(tool_src ${TOOL_SOURCES})
  get_filename_component(tool_name ${tool_src} NAME_WE)
  set(tool_bin "${CMAKE_BINARY_DIR}/host-tools/${tool_name}")
  set(stamp "${KESTRAVA_ASSET_OUT}/${tool_name}.stamp")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-tools ${KESTRAVA_ASSET_OUT}
    COMMAND ${KESTRAVA_HOST_CXX} -std=c++20 -O2 -isystem /usr/include/stb ${tool_src} -o ${tool_bin}
    COMMAND ${tool_bin} ${KESTRAVA_ASSET_OUT}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${tool_src}
    COMMENT "Generating assets with ${tool_name}")
  list(APPEND GENERATED_ASSET_STAMPS ${stamp})
endforeach()
add_custom_target(assets ALL DEPENDS ${GENERATED_ASSET_STAMPS})

# Exceptions are caught (the scene and settings readers report bad files that way).
set(web_compile -fexceptions)
set(web_link -fexceptions)

# --- the engine, the game and the program: the desktop's sources, as object libraries (components
# register themselves from static initialisers, which a static library would leave out)
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/engine/*.cpp")
# The page's data and assets sit at /data and /assets of its file system (engine/core/BuildPaths.h).
set(KESTRAVA_DATA_DIR "/data")
set(KESTRAVA_ASSET_DIR "/assets")
configure_file("${CMAKE_SOURCE_DIR}/cmake/BuildPaths.cpp.in" "${CMAKE_BINARY_DIR}/generated/BuildPaths.cpp" @ONLY)
add_library(kestrava_engine OBJECT ${ENGINE_SOURCES} "${CMAKE_BINARY_DIR}/generated/BuildPaths.cpp")
target_include_directories(kestrava_engine PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_include_directories(kestrava_engine SYSTEM PUBLIC
  "${web_headers}" /usr/include/stb "${deps}/include" "${deps}/include/SDL2" "${deps}/include/bullet"
  "${deps}/include/imgui")
target_compile_options(kestrava_engine PRIVATE ${KESTRAVA_WARNINGS})
target_compile_options(kestrava_engine PUBLIC ${web_compile})
target_compile_definitions(kestrava_engine PUBLIC
  KESTRAVA_VERSION="${PROJECT_VERSION}"
  GLM_FORCE_XYZW_ONLY=1)
target_link_libraries(kestrava_engine PUBLIC
  "${deps}/lib/libSDL2.a" "${deps}/lib/libimgui.a" "${deps}/lib/libsqlite3.a"
  "${deps}/lib/libBulletDynamics.a" "${deps}/lib/libBulletCollision.a" "${deps}/lib/libLinearMath.a"
  openal idbfs.js)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/src/flight/*.cpp" "${CMAKE_SOURCE_DIR}/src/input/*.cpp" "${CMAKE_SOURCE_DIR}/src/combat/*.cpp"
  "${CMAKE_SOURCE_DIR}/src/opponents/*.cpp" "${CMAKE_SOURCE_DIR}/src/progress/*.cpp" "${CMAKE_SOURCE_DIR}/src/cameras/*.cpp"
  "${CMAKE_SOURCE_DIR}/src/menus/*.cpp" "${CMAKE_SOURCE_DIR}/src/ads/*.cpp")
add_library(kestrava_game OBJECT ${GAME_SOURCES})
target_link_libraries(kestrava_game PUBLIC kestrava_engine)
target_compile_options(kestrava_game PRIVATE ${KESTRAVA_WARNINGS})

file(GLOB APP_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/*.cpp")
add_executable(kestrava ${APP_SOURCES})
target_link_libraries(kestrava PRIVATE kestrava_game kestrava_engine)
target_compile_options(kestrava PRIVATE ${KESTRAVA_WARNINGS})
add_dependencies(kestrava assets)

set(web_page "${CMAKE_SOURCE_DIR}/src/engine/platform/web")
set(font_dir /usr/share/fonts/truetype/dejavu)
set_target_properties(kestrava PROPERTIES OUTPUT_NAME index SUFFIX .html
  LINK_DEPENDS "${web_page}/shell.html;${web_page}/page.js")
target_link_options(kestrava PRIVATE ${web_link}
  -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']"
  "SHELL:--shell-file ${web_page}/shell.html"
  "SHELL:--pre-js ${web_page}/page.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  "SHELL:--preload-file ${KESTRAVA_ASSET_OUT}@/assets"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf"
  "SHELL:--exclude-file *.stamp")
# Debian's emscripten runs its JavaScript optimiser on node with Debian's node modules (acorn); a
# node from elsewhere does not look in their folder unless told.
set_property(TARGET kestrava PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
