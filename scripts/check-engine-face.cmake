# Game code reaches the engine only through its public face, the headers directly in src/engine/
# (engine/Core.h, engine/Physics.h, ...); the files under src/engine/<area>/ are the engine's own.
#   cmake -DROOT=<folder holding the game folders> -P scripts/check-engine-face.cmake
# Fails naming every file and line that includes an engine header from inside an area.
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder>/src -P check-engine-face.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(found "")
foreach(folder flight input combat opponents progress cameras menus ads)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]engine/")
    foreach(line ${lines})
      if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]engine/[A-Za-z]+\\.h[\">]")
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        string(STRIP "${line}" line)
        list(APPEND found "  ${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "game code includes engine internals; include the public header of the area instead "
                      "(src/engine/*.h, docs/engine.md):\n${found}")
endif()
message(STATUS "game code includes only the engine's public face")
