# The test binary compiles its files in batches (CMakeLists.txt), so every test file keeps what it
# defines inside a namespace of its own, opened before its first test and named after the file:
#   namespace {
#   namespace watch_test {
# Without it two files' helpers of the same name would meet in one batch, as a clash or, worse, as an
# overload that quietly calls the other file's helper.
#   cmake -DROOT=<tests folder> [-DEXT=cpp] -P scripts/check-test-namespaces.cmake
# Fails naming every test file without such a namespace and every name two files share.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder>/tests [-DEXT=cpp] -P check-test-namespaces.cmake")
endif()
if(NOT EXT)
  set(EXT cpp)
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
file(GLOB_RECURSE sources "${ROOT}/*.${EXT}")
set(found "")
set(names "")
foreach(source ${sources})
  file(READ "${source}" text)
  string(REGEX MATCH "(^|\n)(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(" first_test "${text}")
  if(NOT first_test)
    continue()   # support code: it defines what its header declares
  endif()
  file(RELATIVE_PATH shown "${ROOT}" "${source}")
  string(FIND "${text}" "${first_test}" test_at)
  string(REGEX MATCH "\nnamespace {\nnamespace ([a-z][a-z0-9_]*) {\n" opening "${text}")
  set(name "${CMAKE_MATCH_1}")
  string(FIND "${text}" "${opening}" opening_at)
  if(NOT opening OR opening_at GREATER test_at)
    list(APPEND found "  ${shown}: no 'namespace {' and 'namespace <file_name> {' before its first test")
    continue()
  endif()
  string(FIND "${text}" "}  // namespace ${name}\n" closing_at)
  if(closing_at LESS 0)
    list(APPEND found "  ${shown}: namespace ${name} is never closed with '}  // namespace ${name}'")
  endif()
  if("${name}" IN_LIST names)
    list(APPEND found "  ${shown}: namespace ${name} is used by another test file too")
  endif()
  list(APPEND names "${name}")
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "test files must keep their helpers and tests in a namespace of their own "
                      "(docs/building.md):\n${found}")
endif()
message(STATUS "every test file keeps its own namespace")
