# marcora_layer(NAME DEPS...): the static library of one layer. Its folder names its files with
# target_sources, so what is built is what the list says, not whatever lies in the tree.
function(marcora_layer name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# marcora_add_test(NAME SOURCES... LIBS ...): one Qt Test executable registered with CTest.
function(marcora_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test marcora_testsupport ${T_LIBS})
  target_compile_definitions(${name} PRIVATE MARCORA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                             MARCORA_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                             MARCORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;TZ=UTC;QT_LOGGING_RULES=qt.qpa.*=false;MARCORA_STATE=${CMAKE_BINARY_DIR}/tests/state/${name}.ini"
    TIMEOUT 600 LABELS "${T_LABELS}")
endfunction()
