# How the Inno Setup preprocessor and compiler read a script, shared by the
# stand-in compiler, the tests that read scripts as the compiler does and the
# fuzz target that checks generated templates the same way.
include_guard(GLOBAL)
add_library(iscc_standin_reading STATIC
  ${CMAKE_CURRENT_LIST_DIR}/isccstandin/IsppExpression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isccstandin/IsppFunctions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isccstandin/IssPreprocessor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isccstandin/IssScriptReader.cpp)
target_include_directories(iscc_standin_reading PUBLIC ${CMAKE_CURRENT_LIST_DIR}/isccstandin)
target_link_libraries(iscc_standin_reading PUBLIC foundation)
