# One library per core area, velmora_<area>, built from the folder of that name.
#
#   velmora_core_area(<area> [AREAS <area>...] [LIBS <target>...])
#
# AREAS are the areas this one builds on; each must have been declared before, so the declared
# areas can never build on each other in a circle. Every build checks that the area's files
# include only its own headers and those of the areas it builds on, directly or through them:
# an include against the declared order, and so any include cycle between areas, fails the build.
set(VELMORA_AREA_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_area_includes.cmake)

function(velmora_core_area area)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "AREAS;LIBS")
  set(closure "")
  foreach(dep IN LISTS ARG_AREAS)
    get_property(declared GLOBAL PROPERTY VELMORA_AREA_${dep}_DECLARED)
    if(NOT declared)
      message(FATAL_ERROR "core area '${area}' builds on '${dep}', which is not declared before "
                          "it. Declare areas from the bottom up; two areas cannot build on each other.")
    endif()
    get_property(below GLOBAL PROPERTY VELMORA_AREA_${dep}_BELOW)
    list(APPEND closure ${dep} ${below})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY VELMORA_AREA_${area}_DECLARED TRUE)
  set_property(GLOBAL PROPERTY VELMORA_AREA_${area}_BELOW "${closure}")

  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${area})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.hpp)
  set(target velmora_${area})
  list(TRANSFORM ARG_AREAS PREPEND velmora_ OUTPUT_VARIABLE areaTargets)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${areaTargets} ${ARG_LIBS})
    if(COMMAND velmora_warnings)
      velmora_warnings(${target})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${areaTargets} ${ARG_LIBS})
  endif()

  set(listFile ${CMAKE_CURRENT_BINARY_DIR}/area_includes/${area}.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/area_includes/${area}.checked)
  file(CONFIGURE OUTPUT ${listFile} CONTENT
       "set(AREA \"${area}\")\nset(ALLOWED \"${closure}\")\nset(FILES \"${sources};${headers}\")\n"
       @ONLY)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${listFile} -P ${VELMORA_AREA_CHECK_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${headers} ${listFile} ${VELMORA_AREA_CHECK_SCRIPT}
    COMMENT "Checking which areas core/${area} includes"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
