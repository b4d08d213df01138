# Writes OUTPUT, a header defining ZO_CODE_HASH: a SHA-256 of the game's source files (their paths
# under SOURCE_DIR and their contents), so that a build's id changes whenever its code does. Run at
# every build; the header is rewritten only when the hash changes, so nothing recompiles otherwise.
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
list(FILTER files EXCLUDE REGEX "^server/")
list(SORT files)
set(sums "")
foreach(f IN LISTS files)
  file(SHA256 ${SOURCE_DIR}/${f} sum)
  string(APPEND sums "${f} ${sum}\n")
endforeach()
string(SHA256 hash "${sums}")
set(text "#pragma once\n#define ZO_CODE_HASH \"${hash}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUTPUT} "${text}")
endif()
