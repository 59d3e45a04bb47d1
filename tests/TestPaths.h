// Where the tests find their own fixtures and the game's program: the folders of this checkout and
// build, in one generated file (TestPaths.cpp in the build folder) rather than on every test file's
// compile line.
#pragma once

namespace testpaths {

const char* testDir();      // this source tree's tests/ folder
const char* gameBinary();   // the kestrava program of this build

}  // namespace testpaths
