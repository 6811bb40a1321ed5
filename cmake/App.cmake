# The interface is built by Vite into app/dist whenever its sources change, so
# one CMake build produces the interface and the executables that embed it.
set(VELMORA_APP_DIR ${PROJECT_SOURCE_DIR}/app)
set(VELMORA_APP_DIST ${VELMORA_APP_DIR}/dist)
find_program(NPM_EXECUTABLE npm REQUIRED)

set(app_globs)
foreach(sub auth data platform shell messaging backup updates pages public scripts ui)
  list(APPEND app_globs ${VELMORA_APP_DIR}/${sub}/*)
endforeach()
file(GLOB_RECURSE app_sources CONFIGURE_DEPENDS ${app_globs})
file(GLOB app_top CONFIGURE_DEPENDS ${VELMORA_APP_DIR}/*.json ${VELMORA_APP_DIR}/*.ts
     ${VELMORA_APP_DIR}/*.js ${VELMORA_APP_DIR}/*.cjs ${VELMORA_APP_DIR}/*.html)
file(GLOB_RECURSE shared_data CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)

set(VELMORA_APP_STAMP ${CMAKE_BINARY_DIR}/app-dist.stamp)
add_custom_command(
  OUTPUT ${VELMORA_APP_STAMP}
  COMMAND ${CMAKE_COMMAND} -DAPP_DIR=${VELMORA_APP_DIR} -DNPM=${NPM_EXECUTABLE}
          -P ${PROJECT_SOURCE_DIR}/cmake/BuildApp.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${VELMORA_APP_STAMP}
  DEPENDS ${app_sources} ${app_top} ${shared_data} ${PROJECT_SOURCE_DIR}/cmake/BuildApp.cmake
  WORKING_DIRECTORY ${VELMORA_APP_DIR}
  COMMENT "Building the interface (vite)"
  USES_TERMINAL)
add_custom_target(velmora_app ALL DEPENDS ${VELMORA_APP_STAMP})
