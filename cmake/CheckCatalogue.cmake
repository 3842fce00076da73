# cmake -DMSGCMP=<msgcmp> -DPO=<lang.po> -DPOT=<messages.pot> -DSTAMP=<file> -P CheckCatalogue.cmake
# Fails, naming them, when messages of the code are missing from the catalogue
# or left untranslated there. Entries the code no longer has are allowed (the
# header, and a key that the code builds from a constant).
execute_process(COMMAND "${MSGCMP}" "${PO}" "${POT}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  string(REGEX REPLACE "[^\n]*: warning: this message is not used\n" "" output "${output}")
  message(FATAL_ERROR "${PO} lacks translations of messages in the code:\n${output}")
endif()
file(TOUCH "${STAMP}")
