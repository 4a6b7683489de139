# Installing the game as Debian lays out games (`cmake --install build
# --prefix P`), and its .deb (`cpack -G DEB` or the `package` target):
#   P/games/                     the launchers snowgame, snowgame-windowed, snowgame-editor
#   P/lib/games/snowgame/        the programs
#   P/share/games/snowgame/      data.dat, maps/, music/, levels/<pack>/
#   P/share/{applications,metainfo,icons/hicolor,man/man6,doc/snowgame}
# Only the game and its level editor are installed: no tests, other tools,
# benchmarks or test data.
include(GNUInstallDirs)

# Relative to the prefix; the launchers find each other by these, so no
# absolute path is written into anything installed but the manual page.
set(SNOW_INSTALL_GAMESDIR games)
set(SNOW_INSTALL_PROGRAMDIR lib/games/snowgame)
set(SNOW_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/snowgame)

# The AppStream ID and home page must name a domain the studio controls.
set(SNOW_APP_ID org.example.snowgame CACHE STRING "AppStream component ID (reverse DNS)")
set(SNOW_HOMEPAGE https://snowgame.example.org/ CACHE STRING "Home page, ending in /; screenshots live under gallery/")
set(SNOW_PACKAGE_MAINTAINER "The snowgame developers <snowgame@example.org>" CACHE STRING
    "Maintainer of the .deb: name <address>")

set(SNOW_PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)

install(TARGETS snowgame snowgame_windowed RUNTIME DESTINATION ${SNOW_INSTALL_PROGRAMDIR})
install(FILES ${SNOW_GAME_DIR}/data.dat DESTINATION ${SNOW_INSTALL_DATADIR})
foreach(level 1 2 3 4 5)
  install(FILES ${SNOW_GAME_DIR}/maps/level${level}.map DESTINATION ${SNOW_INSTALL_DATADIR}/maps)
endforeach()
install(FILES ${SNOW_GAME_DIR}/maps/levels.txt DESTINATION ${SNOW_INSTALL_DATADIR}/maps)
foreach(module ${SNOW_MODULES})
  install(FILES ${SNOW_GAME_DIR}/music/${module} DESTINATION ${SNOW_INSTALL_DATADIR}/music)
endforeach()
# The level packs that ship with the game: each pack's table and maps.
foreach(pack ${SNOW_PACKS})
  install(FILES ${SNOW_GAME_DIR}/levels/${pack}/levels.txt DESTINATION ${SNOW_INSTALL_DATADIR}/levels/${pack})
  foreach(level ${SNOW_PACK_${pack}_LEVELS})
    install(FILES ${SNOW_GAME_DIR}/levels/${pack}/${level}.map DESTINATION ${SNOW_INSTALL_DATADIR}/levels/${pack})
  endforeach()
endforeach()

# One launcher per program, each finding the programs and data from its own folder.
file(RELATIVE_PATH SNOW_LAUNCHER_TO_PROGRAMS /prefix/${SNOW_INSTALL_GAMESDIR} /prefix/${SNOW_INSTALL_PROGRAMDIR})
file(RELATIVE_PATH SNOW_LAUNCHER_TO_DATA /prefix/${SNOW_INSTALL_GAMESDIR} /prefix/${SNOW_INSTALL_DATADIR})
foreach(pair snowgame:snowgame snowgame-windowed:snowgame_windowed)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 SNOW_LAUNCHER)
  list(GET pair 1 SNOW_PROGRAM)
  configure_file(packaging/launcher.sh.in ${SNOW_PACKAGING_OUT}/${SNOW_LAUNCHER} @ONLY)
  install(PROGRAMS ${SNOW_PACKAGING_OUT}/${SNOW_LAUNCHER} DESTINATION ${SNOW_INSTALL_GAMESDIR})
endforeach()

install(FILES packaging/snowgame.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/metainfo.xml.in ${SNOW_PACKAGING_OUT}/${SNOW_APP_ID}.metainfo.xml @ONLY)
install(FILES ${SNOW_PACKAGING_OUT}/${SNOW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${SNOW_ICON_SIZES})
  install(FILES ${SNOW_ICON_DIR}/${size}x${size}/apps/snowgame.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page, changelog and copyright: written at install time.
set(SNOW_DEB_RELEASE 1)
set(SNOW_DEB_VERSION ${PROJECT_VERSION}-${SNOW_DEB_RELEASE})
configure_file(packaging/changelog.Debian.in ${SNOW_PACKAGING_OUT}/changelog.Debian @ONLY)
configure_file(packaging/install_docs.cmake.in ${SNOW_PACKAGING_OUT}/install_docs.cmake @ONLY)
install(SCRIPT ${SNOW_PACKAGING_OUT}/install_docs.cmake)

# The level editor: its program beside the game's, its launcher beside the
# game's (it starts the game's windowed launcher to test-play), its desktop
# entry and its manual page.
install(TARGETS snow_editor RUNTIME DESTINATION ${SNOW_INSTALL_PROGRAMDIR})
configure_file(packaging/editor-launcher.sh.in ${SNOW_PACKAGING_OUT}/snowgame-editor @ONLY)
install(PROGRAMS ${SNOW_PACKAGING_OUT}/snowgame-editor DESTINATION ${SNOW_INSTALL_GAMESDIR})
install(FILES packaging/snowgame-editor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/snowgame-editor.6.in ${SNOW_PACKAGING_OUT}/snowgame-editor.6 @ONLY)
install(CODE "execute_process(COMMAND gzip -9nf \"${SNOW_PACKAGING_OUT}/snowgame-editor.6\" -c
                OUTPUT_FILE \"${SNOW_PACKAGING_OUT}/snowgame-editor.6.gz\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${SNOW_PACKAGING_OUT}/snowgame-editor.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The .deb. dpkg-shlibdeps finds the library packages the programs need.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snowgame)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling platform game with a snowman")
set(CPACK_PACKAGE_DESCRIPTION "A carrot with telepathic powers, stuck into a snowman's face by a kid,
steers the snowman through five levels to a showdown with that kid: walk,
jump, collect power-ups, stomp rolling enemies and outrun a collapsing
level. Title screens, a typewritten story and tracker music frame the game.")
set(CPACK_PACKAGE_CONTACT ${SNOW_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SNOW_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SNOW_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SNOW_HOMEPAGE})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/deb)
include(CPack)
