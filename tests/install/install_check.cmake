# Installs BUILD_DIR into WORK_DIR/prefix, moves the prefix, and runs the moved program:
# --version, then a short headless run that must find the data beside the program with the source
# tree's assets out of sight (SOURCE_DIR/scripts/without-source-assets.sh). The program must not
# hold the source tree's path either.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
file(RENAME ${WORK_DIR}/prefix ${WORK_DIR}/moved)
set(prefix ${WORK_DIR}/moved)

set(expected bin/zeltaorvo share/zeltaorvo/layers.json share/zeltaorvo/scenes/main_scene.json
    share/applications/org.zeltaorvo.ZeltaOrvo.desktop share/metainfo/org.zeltaorvo.ZeltaOrvo.metainfo.xml
    share/man/man6/zeltaorvo.6.gz share/doc/zeltaorvo/copyright share/doc/zeltaorvo/changelog.gz
    share/doc/zeltaorvo/scenario.md)
foreach(size 16 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/zeltaorvo.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "the install lacks ${f}")
  endif()
endforeach()

execute_process(COMMAND ${EMULATOR} ${prefix}/bin/zeltaorvo --version RESULT_VARIABLE rc OUTPUT_VARIABLE out
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "zeltaorvo ${VERSION}")
  message(FATAL_ERROR "the installed --version said '${out}' (exit ${rc}), not 'zeltaorvo ${VERSION}'")
endif()

# No path of the build machine is built into the program. A sanitized build is never shipped, and
# the sanitizers keep each check's source file by the name the compiler was given, so it is left out.
if(NOT SANITIZED)
  file(STRINGS ${prefix}/bin/zeltaorvo paths REGEX "${SOURCE_DIR}")
endif()
if(paths)
  list(GET paths 0 first)
  message(FATAL_ERROR "the installed program holds the source tree's path: ${first}")
endif()

# A run from the moved prefix with the source tree's assets hidden: the data can only come from
# ../share/zeltaorvo.
execute_process(COMMAND ${SOURCE_DIR}/scripts/without-source-assets.sh ${EMULATOR} ${prefix}/bin/zeltaorvo
                        --headless --quiet --frames 120 --scene main_scene
                        --data-dir ${WORK_DIR}/data --log ${WORK_DIR}/run.log
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game's headless run failed (exit ${rc}): ${err}")
endif()
file(READ ${WORK_DIR}/run.log log)
if(NOT log MATCHES "LoadFromDisk")
  message(FATAL_ERROR "the installed game's run logged no start:\n${log}")
endif()
message(STATUS "installed, moved and ran: ${out}")
