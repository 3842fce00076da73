# cmake -DKILN_BUILD=<build tree> -DKILN_PREFIX=<folder> -P InstallSuite.cmake
# Installs the suite afresh into the folder, stripped as the package is.
file(REMOVE_RECURSE "${KILN_PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${KILN_BUILD}" --prefix "${KILN_PREFIX}" --strip
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()
