# Packs the numbered files of snow_art into data.dat with Allegro's `dat`, in
# the datafile's order: no sorting (-n0), bitmaps grabbed in 16-bit colour, names
# and properties stripped (-s2) so that the same sources give the same bytes.
# Run as: cmake -DDAT=<dat> -DSRC=<folder of numbered files> -DOUT=<data.dat> -P pack.cmake
foreach(var DAT SRC OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pack.cmake: ${var} is not set")
  endif()
endforeach()

# Runs of objects of one kind, in datafile order: the kind, then its files.
set(runs
  "BMP 00_background1.bmp 01_background2.bmp 02_background3.bmp 03_closeup1.bmp 04_closeup2.bmp 05_boss.bmp 06_carrot.bmp 07_enemy_still.bmp 08_enemy_left.bmp 09_enemy_right.bmp 10_enemy_dead.bmp 11_hud_icon.bmp 12_intro1.bmp 13_intro2.bmp 14_intro3.bmp 15_lives.bmp 16_outro.bmp 17_powerups.bmp"
  "SAMP 18_death.wav 19_stomp.wav 20_level_done.wav 21_game_over.wav 22_jump.wav 23_powerup.wav"
  "BMP 24_player_right.bmp 25_player_left.bmp 26_player_die_right.bmp 27_player_die_left.bmp 28_tiles.bmp 29_title1.bmp 30_title2.bmp"
  "FONT 31_font_main.bmp")

set(tmp "${OUT}.tmp")
file(REMOVE "${tmp}")
foreach(run IN LISTS runs)
  separate_arguments(parts UNIX_COMMAND "${run}")
  list(GET parts 0 type)
  list(REMOVE_AT parts 0)
  set(bpp)
  if(type STREQUAL "BMP")
    set(bpp -bpp 16)
  endif()
  execute_process(COMMAND "${DAT}" -a -t ${type} ${bpp} -n0 -s2 "${tmp}" ${parts}
    WORKING_DIRECTORY "${SRC}" RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT result EQUAL 0 OR log MATCHES "Error")
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "dat failed on ${type} objects:\n${log}")
  endif()
endforeach()
file(RENAME "${tmp}" "${OUT}")
