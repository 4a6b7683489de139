# The Windows game's texts and packages (included by the top-level list in a
# Windows build). The runnable folder gets README.txt and licences/, with
# Windows line ends; the target `windows_packages` makes, in
# SNOW_PACKAGE_DIR, the portable zip (snowgame-VERSION-windows-x64.zip, the
# runnable folder as one folder) and the installer (snowgame-VERSION-setup.exe,
# NSIS: packaging/windows/snowgame.nsi).
set(SNOW_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packages CACHE PATH "Where the Windows zip and installer are made")
set(snow_windows_dir ${CMAKE_SOURCE_DIR}/packaging/windows)

# The texts: the README, our licence and those of everything linked in (the
# four libraries, and mingw-w64's runtime, winpthread with it).
set(snow_texts README.txt:${CMAKE_SOURCE_DIR}/README.md
               licences/snowgame.txt:${CMAKE_SOURCE_DIR}/LICENSE
               licences/allegro.txt:${SNOW_WINDOWS_PREFIX}/licences/allegro.txt
               licences/dumb.txt:${SNOW_WINDOWS_PREFIX}/licences/dumb.txt
               licences/libpng.txt:${SNOW_WINDOWS_PREFIX}/licences/libpng.txt
               licences/zlib.txt:${SNOW_WINDOWS_PREFIX}/licences/zlib.txt
               licences/mingw-w64.txt:/usr/share/doc/mingw-w64-x86-64-dev/copyright)
set(snow_text_files)
set(snow_text_outputs)
set(snow_text_sources)
foreach(pair ${snow_texts})
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 source)
  list(APPEND snow_text_sources ${source})
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "No ${source} for the Windows game's ${name}")
  endif()
  add_custom_command(OUTPUT ${SNOW_GAME_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SNOW_GAME_DIR}/licences
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${SNOW_GAME_DIR}/${name} -P ${snow_windows_dir}/crlf.cmake
    DEPENDS ${source} ${snow_windows_dir}/crlf.cmake
    COMMENT "Writing ${name} with Windows line ends"
    VERBATIM)
  list(APPEND snow_text_files ${name})
  list(APPEND snow_text_outputs ${SNOW_GAME_DIR}/${name})
endforeach()
add_custom_target(windows_texts ALL DEPENDS ${snow_text_outputs})

# Everything a package holds, relative to the runnable folder.
set(snow_package_files snowgame.exe snowgame_windowed.exe snowgame_editor.exe ${SNOW_GAME_FILES}
    ${snow_text_files})
list(JOIN snow_package_files "\n" snow_list)
# Written through a copy that changes the file only when its text does, so
# configuring again does not make the packages again.
function(snow_write_if_changed path text)
  file(WRITE ${path}.new "${text}")
  configure_file(${path}.new ${path} COPYONLY)
endfunction()
snow_write_if_changed(${CMAKE_BINARY_DIR}/generated/package-files.txt "${snow_list}\n")

# The installer's file list: what it installs and what its uninstaller
# removes (exactly those files, and their folders if left empty; never the
# player's files, which live in %LOCALAPPDATA%\snowgame).
set(snow_stage ${CMAKE_BINARY_DIR}/stage/snowgame-${PROJECT_VERSION})
set(snow_install "!macro SNOW_INSTALL_FILES\n")
set(snow_uninstall "!macro SNOW_UNINSTALL_FILES\n")
set(snow_dirs)
set(snow_last_dir "-")
foreach(file ${snow_package_files})
  get_filename_component(dir ${file} DIRECTORY)
  string(REPLACE "/" "\\" windows_file ${file})
  if(NOT dir STREQUAL snow_last_dir)
    string(REPLACE "/" "\\" windows_dir "${dir}")
    if(dir STREQUAL "")
      string(APPEND snow_install "  SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND snow_install "  SetOutPath \"$INSTDIR\\${windows_dir}\"\n")
      set(parent ${dir})
      while(parent)
        list(APPEND snow_dirs ${parent})
        get_filename_component(parent ${parent} DIRECTORY)
      endwhile()
    endif()
    set(snow_last_dir "${dir}")
  endif()
  string(APPEND snow_install "  File \"${snow_stage}/${file}\"\n")
  string(APPEND snow_uninstall "  Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
# Folders deepest first (a folder sorts before the folders inside it), each
# removed only when empty.
list(REMOVE_DUPLICATES snow_dirs)
list(SORT snow_dirs ORDER DESCENDING)
foreach(dir ${snow_dirs})
  string(REPLACE "/" "\\" windows_dir ${dir})
  string(APPEND snow_uninstall "  RMDir \"$INSTDIR\\${windows_dir}\"\n")
endforeach()
string(APPEND snow_install "!macroend\n")
string(APPEND snow_uninstall "!macroend\n")
snow_write_if_changed(${CMAKE_BINARY_DIR}/generated/package-files.nsh "${snow_install}${snow_uninstall}")

find_program(SNOW_ZIP zip)
find_program(SNOW_MAKENSIS makensis)
set(snow_zip ${SNOW_PACKAGE_DIR}/snowgame-${PROJECT_VERSION}-windows-x64.zip)
set(snow_setup ${SNOW_PACKAGE_DIR}/snowgame-${PROJECT_VERSION}-setup.exe)
# The packages are made again when what they hold changes. Their rule
# depends on the sources of the files the other targets make, never on
# those files themselves: a file made in this folder's rule, listed in a
# second rule, would be made twice at once in a parallel build.
set(snow_package_sources ${snow_text_sources} ${snow_ico_small} ${snow_ico_big}
    ${snow_windows_dir}/snowgame.nsi ${snow_windows_dir}/stage.cmake
    ${CMAKE_BINARY_DIR}/generated/package-files.nsh ${CMAKE_BINARY_DIR}/generated/package-files.txt)
foreach(file ${SNOW_GAME_FILES})
  list(APPEND snow_package_sources ${snow_native_game}/${file})
endforeach()
if(SNOW_ZIP AND SNOW_MAKENSIS)
  add_custom_command(OUTPUT ${snow_zip} ${snow_setup}
    COMMAND ${CMAKE_COMMAND} -DFROM=${SNOW_GAME_DIR} -DTO=${snow_stage}
            -DLIST=${CMAKE_BINARY_DIR}/generated/package-files.txt -P ${snow_windows_dir}/stage.cmake
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SNOW_PACKAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${snow_zip} ${snow_setup}
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/stage
            ${SNOW_ZIP} -q -r -X ${snow_zip} snowgame-${PROJECT_VERSION}
    COMMAND ${SNOW_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DOUTFILE=${snow_setup}
            -DFILES=${CMAKE_BINARY_DIR}/generated/package-files.nsh -DICON=${SNOW_ICO}
            ${snow_windows_dir}/snowgame.nsi
    DEPENDS snowgame snowgame_windowed snow_editor ${snow_package_sources}
    COMMENT "Making the Windows zip and installer in ${SNOW_PACKAGE_DIR}"
    VERBATIM)
  add_custom_target(windows_packages DEPENDS ${snow_zip} ${snow_setup})
  add_dependencies(windows_packages game_data windows_texts windows_icon)
else()
  add_custom_target(windows_packages
    COMMAND ${CMAKE_COMMAND} -E echo "The Windows packages need zip and makensis (Debian's zip and nsis)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
