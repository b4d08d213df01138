# The WebAssembly build (configured by scripts/web-build.sh with Debian's Emscripten and the
# libraries that scripts/web-deps.sh built into CMAKE_PREFIX_PATH).

# The static libraries export their own targets only; the game links the usual names.
foreach(pair "SDL2::SDL2=SDL2::SDL2-static" "SDL2_mixer::SDL2_mixer=SDL2_mixer::SDL2_mixer-static"
        "SDL2_ttf::SDL2_ttf=SDL2_ttf::SDL2_ttf-static")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 static)
  if(NOT TARGET ${name} AND TARGET ${static})
    add_library(${name} INTERFACE IMPORTED)
    target_link_libraries(${name} INTERFACE ${static})
  endif()
endforeach()

# Exceptions are caught in the game (scene data checks, routines); Emscripten's default build
# would abort at the first throw instead. WebAssembly's own exceptions, not Emscripten's
# JavaScript emulation of them, which sends every call that may throw through a JavaScript
# trampoline.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Emscripten's library has no <coroutine> yet; its compiler (LLVM 14) takes the experimental one
# (platform/core/portability.h) and warns that a later LLVM will not.
add_compile_options(-Wno-deprecated-experimental-coroutine)

set(ZO_WEB_DIR "${PROJECT_SOURCE_DIR}/web")
# The page's fonts: scripts/web-build.sh cuts them down to the characters the game shows
# (scripts/web/subset-fonts.py); the page finds them where the desktop's font search looks first.
set(ZO_WEB_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "The folder of the page's two DejaVu Sans fonts")
set(ZO_WEB_FONT_PATH "/usr/share/fonts/truetype/dejavu")
# -O3 rather than -Oz, measured in headless Chromium (scripts/web-check.sh, docs/web.md): a frame
# of the game on a phone costs a sixth less, for 7 % more to download.
set(ZO_WEB_OPTIMIZE "-O3" CACHE STRING "The page's optimisation level (-O2, -O3, -Os or -Oz)")

# zo_web_page(<target>): links <target> as the page's script and WebAssembly, with the assets and
# fonts packed into its data file, and puts the page beside them.
function(zo_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sFORCE_FILESYSTEM=1
    # No eval or new Function: the page's content security policy forbids them.
    -sDYNAMIC_EXECUTION=0
    ${ZO_WEB_OPTIMIZE}
    -lidbfs.js
    # SDL's audio calls these from its JavaScript; without them audio fails when it starts.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${ZO_WEB_DIR}/library_funcs.json"
    "-sEXPORTED_RUNTIME_METHODS=@${ZO_WEB_DIR}/runtime_methods.json"
    "--js-library=${ZO_WEB_DIR}/page_library.js"
    "--pre-js=${ZO_WEB_DIR}/page.pre.js"
    # The page's file system has the desktop's layout: assets, and the fonts where the font
    # search looks first.
    "--preload-file=${PROJECT_SOURCE_DIR}/assets@/assets"
    "--preload-file=${ZO_WEB_FONT_DIR}/DejaVuSans.ttf@${ZO_WEB_FONT_PATH}/DejaVuSans.ttf"
    "--preload-file=${ZO_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@${ZO_WEB_FONT_PATH}/DejaVuSans-Bold.ttf")
  # The data file is made by the link: a changed asset links again.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${ZO_WEB_DIR}/library_funcs.json ${ZO_WEB_DIR}/runtime_methods.json ${ZO_WEB_DIR}/page_library.js
    ${ZO_WEB_DIR}/page.pre.js ${ZO_WEB_FONT_DIR}/DejaVuSans.ttf ${ZO_WEB_FONT_DIR}/DejaVuSans-Bold.ttf ${assets})
  # The page, its script and its service worker are laid out beside the program by
  # scripts/web/package.mjs, which versions and compresses them all.
endfunction()
