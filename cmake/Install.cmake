# What `cmake --install` lays out:
#
#   bin/zeltaorvo                                   the game (games/ in the Debian package, as
#                                                   Debian's policy has it)
#   share/zeltaorvo/                                its data (found from the binary's folder as
#                                                   ../share/zeltaorvo, so the prefix can move)
#   share/applications/org.zeltaorvo.ZeltaOrvo.desktop
#   share/metainfo/org.zeltaorvo.ZeltaOrvo.metainfo.xml
#   share/icons/hicolor/NxN/apps/zeltaorvo.png      rendered from the starter ship's sprite
#   share/man/man6/zeltaorvo.6.gz
#   share/doc/zeltaorvo/copyright, changelog.gz, scenario.md (the scenario format)
#
# The Debian package is made of it by debian/rules (scripts/package.sh).
include(GNUInstallDirs)

set(ZO_APP_ID org.zeltaorvo.ZeltaOrvo)
set(ZO_DIST ${PROJECT_SOURCE_DIR}/dist/linux)
set(ZO_GENERATED ${PROJECT_BINARY_DIR}/dist)
set(ZO_ICON_SIZES 16 24 32 48 64 128 256 512)
set(ZO_ICON_SPRITE ${PROJECT_SOURCE_DIR}/assets/sprites/player_starter.json)

install(TARGETS zeltaorvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zeltaorvo)
install(FILES ${ZO_DIST}/${ZO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${ZO_DIST}/${ZO_APP_ID}.metainfo.xml ${ZO_GENERATED}/${ZO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${ZO_GENERATED}/${ZO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons, rendered by the engine's own sprite code at every size the desktop asks for.
set(icons)
foreach(size ${ZO_ICON_SIZES})
  set(png ${ZO_GENERATED}/icons/${size}x${size}/zeltaorvo.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZO_GENERATED}/icons/${size}x${size}
    COMMAND zo_render_icon ${ZO_ICON_SPRITE} ${size} ${png}
    DEPENDS zo_render_icon ${ZO_ICON_SPRITE}
    COMMENT "Rendering the ${size}x${size} icon" VERBATIM)
  list(APPEND icons ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian wants manual pages and changelogs compressed, without a time stamp in the gzip header.
find_program(ZO_GZIP gzip REQUIRED)
configure_file(${ZO_DIST}/zeltaorvo.6 ${ZO_GENERATED}/zeltaorvo.6 @ONLY)
set(man ${ZO_GENERATED}/zeltaorvo.6.gz)
add_custom_command(OUTPUT ${man}
  COMMAND ${ZO_GZIP} -9n -c ${ZO_GENERATED}/zeltaorvo.6 > ${man}
  DEPENDS ${ZO_GENERATED}/zeltaorvo.6 VERBATIM)
set(changelog ${ZO_GENERATED}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${ZO_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/debian/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog VERBATIM)
add_custom_target(zo_desktop_files ALL DEPENDS ${icons} ${man} ${changelog})
install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${changelog} ${PROJECT_SOURCE_DIR}/docs/scenario.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
