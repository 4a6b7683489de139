# Draws and packs the art a second time from the same sources and fails unless
# the result is byte for byte the data.dat of the build.
# Run as: cmake -DART=<snow_art> -DDAT=<dat> -DSOURCES=<assets/art> -DWORK=<scratch folder>
#               -DBUILT=<data.dat> -DPACK=<pack.cmake> -P check_rebuild.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/files")
execute_process(COMMAND "${ART}" "${SOURCES}" "${WORK}/files" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "snow_art failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -DDAT=${DAT} -DSRC=${WORK}/files -DOUT=${WORK}/data.dat -P "${PACK}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing failed")
endif()
file(SHA256 "${WORK}/data.dat" again)
file(SHA256 "${BUILT}" built)
if(NOT again STREQUAL built)
  message(FATAL_ERROR "a rebuild from the same sources differs from ${BUILT}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "rebuild identical: ${built}")
