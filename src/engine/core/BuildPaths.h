// Where a run finds its data and generated assets unless told otherwise (--data, WorldOptions): the
// folders of the build that made the program. They live in one generated file (BuildPaths.cpp in the
// build folder), so no other file's compile line carries them and another folder rebuilds one file.
#pragma once

namespace engine {

const char* builtDataDir();    // the data/ folder of the source tree (the browser build: /data)
const char* builtAssetDir();   // the build's assets/ folder of generated models, sounds and fonts (the browser build: /assets)

}  // namespace engine
