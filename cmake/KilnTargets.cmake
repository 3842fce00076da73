# Every subsystem folder is one static library made of all its .cpp files,
# except the program files named in PROGRAMS, which become executables. They
# are installed into INSTALL_DIR of the suite (default bin: the tools' folder).
function(kiln_add_subsystem name)
  cmake_parse_arguments(ARG "" "INSTALL_DIR" "DEPENDS;PROGRAMS;SOURCES" ${ARGN})
  if(NOT DEFINED ARG_INSTALL_DIR)
    set(ARG_INSTALL_DIR bin)
  endif()
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(prog ${ARG_PROGRAMS})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${prog}.cpp)
  endforeach()
  if(NOT sources)
    # A subsystem still without code: an empty library keeps the tree buildable.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "namespace kiln {}\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  foreach(prog ${ARG_PROGRAMS})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${prog}.cpp)
      continue()
    endif()
    add_executable(${prog} ${CMAKE_CURRENT_SOURCE_DIR}/${prog}.cpp)
    target_link_libraries(${prog} PRIVATE ${name})
    kiln_add_version_resource(${prog})
    install(TARGETS ${prog} RUNTIME DESTINATION ${ARG_INSTALL_DIR})
  endforeach()
endfunction()

# One test executable per subsystem: every .cpp file of the tests folder, with GoogleTest.
function(kiln_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} kiln_test_support GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

# The test executable NAME runs the installed suite: a CTest fixture installs
# this build tree (cmake --install) into <build>/installed/NAME before it runs,
# a suite of its own that its tests may change.
function(kiln_use_installed_suite name)
  if(NOT TEST ${name})
    return()
  endif()
  add_test(NAME ${name}_install_suite
    COMMAND ${CMAKE_COMMAND} -DKILN_BUILD=${CMAKE_BINARY_DIR}
            -DKILN_PREFIX=${CMAKE_BINARY_DIR}/installed/${name}
            -P ${PROJECT_SOURCE_DIR}/cmake/InstallSuite.cmake)
  # Every install writes the build tree's install_manifest.txt.
  set_tests_properties(${name}_install_suite PROPERTIES
    FIXTURES_SETUP ${name}_suite RESOURCE_LOCK kiln_install)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_suite)
endfunction()

# Runs the tests of a suite that Filter selects once more under code page 1251
# (Russian): the Windows build takes its ANSI code page from the locale Wine
# runs in (scripts/wine-run.sh), the POSIX build from KILNWORKS_ANSI_CODEPAGE.
# The two runs take turns: the programs' tests share one registry under Wine.
function(kiln_add_code_page_1251_run name filter)
  if(NOT TARGET ${name})
    return()
  endif()
  add_test(NAME ${name}_cp1251 COMMAND ${name} --gtest_color=no --gtest_filter=${filter})
  set_tests_properties(${name}_cp1251 PROPERTIES TIMEOUT 900
                       ENVIRONMENT "KILN_WINE_LOCALE=ru_RU.UTF-8;KILNWORKS_ANSI_CODEPAGE=1251")
  set_tests_properties(${name} ${name}_cp1251 PROPERTIES RESOURCE_LOCK ${name})
endfunction()

# Runs the tests of a suite that Filter selects once more in the Wine session
# of LOCALE (the test NAME_SUFFIX), for the Windows build only: a Windows
# program takes its language and code pages from the session (scripts/wine-run.sh),
# while the POSIX build's tests set them per run. The runs take turns with the
# suite's own run, whose installed suite they share.
function(kiln_add_wine_session_run name suffix locale filter)
  if(NOT TARGET ${name} OR NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  add_test(NAME ${name}_${suffix} COMMAND ${name} --gtest_color=no --gtest_filter=${filter})
  set_tests_properties(${name}_${suffix} PROPERTIES TIMEOUT 900 ENVIRONMENT "KILN_WINE_LOCALE=${locale}"
                       FIXTURES_REQUIRED ${name}_suite)
  set_tests_properties(${name} ${name}_${suffix} PROPERTIES RESOURCE_LOCK ${name})
endfunction()
