# cmake -DLIST_FILE=<area list> -P check_area_includes.cmake
# Fails when a file of AREA includes a header of a core area that AREA does not build on.
cmake_minimum_required(VERSION 3.25)
include(${LIST_FILE})
set(problems "")
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"core/")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"core/([^/\"]+)/")
      continue()
    endif()
    set(included ${CMAKE_MATCH_1})
    if(NOT included STREQUAL AREA AND NOT included IN_LIST ALLOWED)
      list(APPEND problems "  ${file}: includes core/${included}/, which core/${AREA} does not build on")
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "Include against the order of the core areas:\n${text}\n"
                      "Move the code to the area it belongs to, or declare the dependency in "
                      "core/CMakeLists.txt if it keeps the areas free of cycles.")
endif()
