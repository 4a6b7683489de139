# cmake -DFROM=folder -DTO=folder -DLIST=file -P stage.cmake: copies the
# files LIST names (one path a line, relative to FROM) into an emptied TO,
# and nothing else: what a test run left in the runnable folder (a log, a
# settings file) stays out of the packages.
file(REMOVE_RECURSE "${TO}")
file(STRINGS "${LIST}" files)
foreach(file ${files})
  if(NOT EXISTS "${FROM}/${file}")
    message(FATAL_ERROR "The package's file ${FROM}/${file} is missing")
  endif()
  get_filename_component(dir "${TO}/${file}" DIRECTORY)
  file(COPY "${FROM}/${file}" DESTINATION "${dir}")
endforeach()
