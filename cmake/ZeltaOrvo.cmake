# Helpers shared by the build of every folder.

# zo_library(<target> DEPS <libs...>): a static library of every .cpp in the calling folder.
function(zo_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# zo_test(<target> LIBS <libs...>): one GoogleTest binary of every *_test.cpp in the calling
# folder, registered with CTest test by test and labelled with the folder's path under tests/
# ("combat", "platform/physics"), so that `ctest -L physics` runs one folder's tests.
function(zo_test target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  # Test files compile in batches (one translation unit per few files): most of their time goes to
  # the same GoogleTest and engine headers, so this roughly halves the build of the tests.
  if(ZO_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  # zo_testsupport brings the main (headless SDL drivers by default).
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} zo_testsupport GTest::gtest GTest::gmock)
  file(RELATIVE_PATH label ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label})
endfunction()
