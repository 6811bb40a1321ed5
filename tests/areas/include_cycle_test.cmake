# Builds three small projects with cmake/CoreAreas.cmake: areas in order (builds), an include
# back down the order (the build fails), and two areas declared on each other (configure fails).
file(REMOVE_RECURSE ${WORK_DIR})

function(write_project name areas_text back_include)
  set(dir ${WORK_DIR}/${name})
  file(WRITE ${dir}/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\nproject(${name} CXX)\nadd_subdirectory(core)\n")
  file(WRITE ${dir}/core/CMakeLists.txt
       "include(${VELMORA_SOURCE_DIR}/cmake/CoreAreas.cmake)\n${areas_text}\n")
  file(WRITE ${dir}/core/low/low.hpp "#pragma once\nint low();\n")
  file(WRITE ${dir}/core/low/low.cpp
       "#include \"core/low/low.hpp\"\n${back_include}\nint low() { return 1; }\n")
  file(WRITE ${dir}/core/high/high.hpp "#pragma once\n#include \"core/low/low.hpp\"\nint high();\n")
  file(WRITE ${dir}/core/high/high.cpp "#include \"core/high/high.hpp\"\nint high() { return low(); }\n")
endfunction()

# Answers the failing step ("configure" or "build", empty when both pass) and its output.
function(configure_and_build name out_step out_log)
  set(dir ${WORK_DIR}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX}
                  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT result EQUAL 0)
    set(${out_step} configure PARENT_SCOPE)
    set(${out_log} "${log}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build
                  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT result EQUAL 0)
    set(${out_step} build PARENT_SCOPE)
  else()
    set(${out_step} "" PARENT_SCOPE)
  endif()
  set(${out_log} "${log}" PARENT_SCOPE)
endfunction()

set(inOrder "velmora_core_area(low)\nvelmora_core_area(high AREAS low)")

write_project(in_order "${inOrder}" "")
configure_and_build(in_order step log)
if(NOT step STREQUAL "")
  message(FATAL_ERROR "areas in order should build, but ${step} failed:\n${log}")
endif()

write_project(include_cycle "${inOrder}" "#include \"core/high/high.hpp\"")
configure_and_build(include_cycle step log)
if(NOT step STREQUAL "build" OR NOT log MATCHES "includes core/high/, which core/low does not build on")
  message(FATAL_ERROR "an include cycle should fail the build, got '${step}':\n${log}")
endif()

write_project(declared_cycle "velmora_core_area(low AREAS high)\nvelmora_core_area(high AREAS low)" "")
configure_and_build(declared_cycle step log)
if(NOT step STREQUAL "configure" OR NOT log MATCHES "builds on 'high', which is not declared before")
  message(FATAL_ERROR "areas declared on each other should fail, got '${step}':\n${log}")
endif()
