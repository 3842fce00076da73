# The message catalogues: every languages/<lang>.po is compiled with msgfmt into
# <build>/languages/<lang>.mo and installed into the suite's Languages folder.
# The build fails when a text that the code passes through _ (or marks with N_)
# has no translation in a catalogue: xgettext collects the texts (the platform
# layer's through PlatformText too), msgcmp compares.
find_program(KILN_MSGFMT msgfmt REQUIRED)
find_program(KILN_XGETTEXT xgettext REQUIRED)
find_program(KILN_MSGCMP msgcmp REQUIRED)

set(KILN_CATALOGUE_DIR ${CMAKE_BINARY_DIR}/languages)
file(GLOB kiln_po_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/languages/*.po)
set(kiln_message_sources)
foreach(dir platform foundation setsmith stampwell crateforge installer)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  list(APPEND kiln_message_sources ${found})
endforeach()
list(SORT kiln_message_sources)

set(kiln_pot ${KILN_CATALOGUE_DIR}/kilnworks.pot)
add_custom_command(OUTPUT ${kiln_pot}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KILN_CATALOGUE_DIR}
  COMMAND ${KILN_XGETTEXT} --keyword=_ --keyword=N_ --keyword=PlatformText --language=C++ --from-code=UTF-8
          --no-location --omit-header --no-wrap -o ${kiln_pot} ${kiln_message_sources}
  DEPENDS ${kiln_message_sources}
  COMMENT "Collecting the messages of the suite"
  VERBATIM)

set(KILN_CATALOGUES)
set(kiln_catalogue_checks)
foreach(po ${kiln_po_files})
  get_filename_component(lang ${po} NAME_WE)
  set(mo ${KILN_CATALOGUE_DIR}/${lang}.mo)
  set(checked ${KILN_CATALOGUE_DIR}/${lang}.checked)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KILN_CATALOGUE_DIR}
    COMMAND ${KILN_MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the catalogue ${lang}.mo"
    VERBATIM)
  # msgcmp fails on a message of the code that the catalogue lacks or leaves
  # untranslated.
  add_custom_command(OUTPUT ${checked}
    COMMAND ${CMAKE_COMMAND} -DMSGCMP=${KILN_MSGCMP} -DPO=${po} -DPOT=${kiln_pot}
            -DSTAMP=${checked} -P ${PROJECT_SOURCE_DIR}/cmake/CheckCatalogue.cmake
    DEPENDS ${po} ${kiln_pot} ${PROJECT_SOURCE_DIR}/cmake/CheckCatalogue.cmake
    COMMENT "Checking that ${lang}.po translates every message"
    VERBATIM)
  list(APPEND KILN_CATALOGUES ${mo})
  list(APPEND kiln_catalogue_checks ${checked})
endforeach()
add_custom_target(kiln_catalogues ALL DEPENDS ${KILN_CATALOGUES} ${kiln_catalogue_checks})
install(FILES ${KILN_CATALOGUES} DESTINATION Languages)
