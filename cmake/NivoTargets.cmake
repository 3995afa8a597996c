# Helpers shared by every folder.

# Warnings on our own code: fixed, not silenced.
function(nivo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# nivo_library(NAME SOURCES ... LIBS ...): one static library for one source folder.
function(nivo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  nivo_warnings(${name})
endfunction()

# nivo_test(NAME SOURCES ... LIBS ... [LABELS ...]): one QtTest executable run by CTest offscreen.
function(nivo_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  nivo_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;NIVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};NIVO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ASAN_OPTIONS=detect_leaks=0;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan-qt.supp:history_size=7")
endfunction()

# nivo_translations(TARGET TS_FILES...): compiles the .ts files with lrelease at build time and
# puts the .qm files into the target's resources under ":/translations".
function(nivo_translations target)
  set(ts_files ${ARGN})
  set_source_files_properties(${ts_files} PROPERTIES OUTPUT_LOCATION ${CMAKE_CURRENT_BINARY_DIR}/translations)
  qt5_add_translation(qm_files ${ts_files})
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${target}_translations.qrc)
  set(entries "")
  foreach(qm ${qm_files})
    get_filename_component(name ${qm} NAME)
    string(APPEND entries "    <file alias=\"${name}\">${qm}</file>\n")
  endforeach()
  file(WRITE ${qrc} "<RCC>\n  <qresource prefix=\"/translations\">\n${entries}  </qresource>\n</RCC>\n")
  target_sources(${target} PRIVATE ${qrc} ${qm_files})
endfunction()

# nivo_qml_resources(OUT qrc): the sources that put a program's QML resource file into it. The QML
# and JavaScript in it are compiled ahead of time when the Qt Quick compiler is installed, so even
# a first start (an empty QML disk cache) does not compile them; otherwise the files as written.
function(nivo_qml_resources out qrc)
  find_package(Qt5QuickCompiler QUIET)
  if(Qt5QuickCompiler_FOUND)
    qtquick_compiler_add_resources(sources ${qrc})
  else()
    set(sources ${qrc})
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
