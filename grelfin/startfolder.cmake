# Fills a start folder with the files Grelfin expects beside it. Files that
# are already there are kept, so "pic" and saved pictures survive a rebuild.
# Usage: cmake -DSOURCE=<grelfin/data> -DTARGET=<folder> -P startfolder.cmake
file(GLOB_RECURSE entries RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(entry IN LISTS entries)
  if(NOT EXISTS "${TARGET}/${entry}")
    get_filename_component(folder "${TARGET}/${entry}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY "${SOURCE}/${entry}" DESTINATION "${folder}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${TARGET}/pict")
