# Installs the locked npm packages when they are missing or older than the
# lock file, then builds the interface.
set(marker ${APP_DIR}/node_modules/.package-lock.json)
if(NOT EXISTS ${marker} OR ${APP_DIR}/package-lock.json IS_NEWER_THAN ${marker})
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${APP_DIR}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${NPM} run build WORKING_DIRECTORY ${APP_DIR} COMMAND_ERROR_IS_FATAL ANY)
