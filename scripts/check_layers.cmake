# The layer order of the program's folders, from the bottom up. A file in
# src/<folder>/ (or tools/) may include headers of its own folder and of the
# folders before it in this list, never of one after it; a folder missing
# from the list fails the check until it is given its place.
#
#   cmake -DSOURCE_DIR=<repository> -P scripts/check_layers.cmake
set(LAYER_ORDER
    platform  # console, terminal, key decoding, files, program exit
    layout    # the record layouts of the database files
    store     # the array store: arrays of fixed-size elements, sort, search, remove
    screen    # windows, menus, key input, line editor
    styling   # capitalization rules
    matching  # sound-alike codes and edit distance of name texts
    run       # the shared run records and the services every phase uses
    table     # the name table: loading and alphabetizing
    editing   # dictionary, change list, the two browsers
    database  # validation, counting, new order, rewriting
    rebuild   # tree links, new name file, replacement and recovery
    dbtools   # the tools' library: generator and integrity checker
    tools     # the tools' mains
    driver)   # start-up, dialogs, the run sequence; only main and tests include it

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: give -DSOURCE_DIR=<repository>")
endif()

file(GLOB_RECURSE checked_files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cc ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cc)
list(SORT checked_files)

set(faults "")
foreach(file ${checked_files})
  if(file MATCHES "^tools/")
    set(folder tools)
  else()
    string(REGEX REPLACE "^src/([^/]+)/.*$" "\\1" folder ${file})
  endif()
  list(FIND LAYER_ORDER ${folder} level)
  if(level EQUAL -1)
    list(APPEND faults "${file}: its folder '${folder}' has no place in the layer order")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      list(APPEND faults "${file}: includes \"${header}\" without its folder")
      continue()
    endif()
    string(REGEX REPLACE "^([^/]+)/.*$" "\\1" included_folder "${header}")
    list(FIND LAYER_ORDER ${included_folder} included_level)
    if(included_level EQUAL -1)
      list(APPEND faults "${file}: includes \"${header}\" from '${included_folder}', which has no place in the layer order")
    elseif(included_level GREATER level)
      list(APPEND faults "${file}: includes \"${header}\": '${included_folder}' lies above '${folder}'")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " listed)
  string(REPLACE ";" " < " order "${LAYER_ORDER}")
  message(FATAL_ERROR "Includes against the layer order (${order}):\n  ${listed}")
endif()
list(LENGTH checked_files count)
message(STATUS "Layer order kept by ${count} files")
