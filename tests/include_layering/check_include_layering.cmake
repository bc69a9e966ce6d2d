# Fails when a file of src/ includes a header from a layer its own layer does not link.
# SOURCE_DIR: src/; TABLE: the file that sets reach_<layer> (the folders a layer may include
# from) and layers (every folder of src/ that is a layer or a front end).
cmake_minimum_required(VERSION 3.25)
include(${TABLE})

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp
  ${SOURCE_DIR}/*.h.in)
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT layer IN_LIST layers)
    string(APPEND faults "\n  ${file}: folder ${layer} is no layer of src/CMakeLists.txt")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    # A name without a folder is a neighbour in the same folder.
    if(NOT header MATCHES "/")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" target_layer "${header}")
    if(NOT target_layer IN_LIST reach_${layer})
      string(APPEND faults "\n  ${file} includes \"${header}\": ${layer} does not link ${target_layer}")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that point up or sideways:${faults}")
endif()
list(LENGTH files count)
message(STATUS "${count} files of src/ include only from the layers they link")
