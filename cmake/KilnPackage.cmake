# The package: one zip of the installed suite (cpack in a build tree; the
# Windows one is scripts/package-win.sh), its executables stripped.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Kilnworks)
set(CPACK_PACKAGE_VENDOR "${KILN_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_SYSTEM_NAME win64)
endif()
set(CPACK_PACKAGE_FILE_NAME "Kilnworks-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
# The zip unpacks into one folder, the suite's root.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
