# Package checks: CPack builds the .deb from this build (after everything is
# built), its desktop entry and AppStream metadata are validated, lintian
# reads the .deb (any error fails), and the unpacked package is started
# through its launchers (tests/e2e/test_package.py).
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE SNOW_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(SNOW_DEB ${CPACK_OUTPUT_FILE_PREFIX}/snowgame_${SNOW_DEB_VERSION}_${SNOW_DEB_ARCH}.deb)

add_test(NAME package_deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 300 FIXTURES_SETUP snow_deb)

add_test(NAME package_desktop_entry COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/packaging/snowgame.desktop
                                           ${CMAKE_SOURCE_DIR}/packaging/snowgame-editor.desktop)
add_test(NAME package_metainfo
  COMMAND appstreamcli validate --no-net --pedantic ${SNOW_PACKAGING_OUT}/${SNOW_APP_ID}.metainfo.xml)
add_test(NAME package_lintian COMMAND lintian --fail-on error ${SNOW_DEB})
set_tests_properties(package_desktop_entry package_metainfo package_lintian PROPERTIES LABELS package TIMEOUT 120)
set_tests_properties(package_lintian PROPERTIES FIXTURES_REQUIRED snow_deb)

foreach(case package_launcher_state package_title package_settings package_relative_files package_names
             package_levels package_level_pack package_editor package_editor_relative)
  add_test(NAME ${case}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/test_package.py
      --game-dir ${SNOW_GAME_DIR} --artifacts ${SNOW_E2E_ARTIFACTS} ${case})
  set_tests_properties(${case} PROPERTIES LABELS package TIMEOUT 120 FIXTURES_REQUIRED snow_deb
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;SNOW_DEB=${SNOW_DEB}")
endforeach()
