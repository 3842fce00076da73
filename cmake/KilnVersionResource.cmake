# Windows executables carry a version resource made from the project's version
# and an application manifest. Other platforms have neither.

# The company, product and copyright texts of every program, as its banner shows
# them (the banner's two copyright lines joined by a blank).
set(KILN_COMPANY "Tolvane Group")
set(KILN_PRODUCT "Kilnworks")
set(KILN_COPYRIGHT "Copyright (C) Tolvane Group. All rights reserved.")

# What each program does, for the file description.
set(KILN_DESCRIPTION_Setsmith "Kilnworks Setsmith: Inno Setup scripts and installers of a project")
set(KILN_DESCRIPTION_Stampwell "Kilnworks Stampwell: version stamping of a project")
set(KILN_DESCRIPTION_Crateforge "Kilnworks Crateforge: source archive of a project")
set(KILN_DESCRIPTION_Installer "Kilnworks Installer: registers the suite for the current user")

function(kiln_add_version_resource prog)
  if(NOT WIN32)
    return()
  endif()
  set(KILN_PROGRAM ${prog})
  set(KILN_DESCRIPTION "${KILN_DESCRIPTION_${prog}}")
  if(NOT KILN_DESCRIPTION)
    message(FATAL_ERROR "no file description for ${prog} in cmake/KilnVersionResource.cmake")
  endif()
  set(KILN_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
  set(dir ${CMAKE_BINARY_DIR}/resources)
  set(KILN_MANIFEST ${dir}/${prog}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Program.manifest.in ${KILN_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionResource.rc.in ${dir}/${prog}.rc @ONLY)
  target_sources(${prog} PRIVATE ${dir}/${prog}.rc)
  # windres does not see the manifest as a dependency of the resource script.
  set_source_files_properties(${dir}/${prog}.rc PROPERTIES OBJECT_DEPENDS ${KILN_MANIFEST})
endfunction()
