# Common settings for every target of the project.

# Designated initializers leave members to their defaults on purpose: GCC 12 still warns of them.
set(TELVAR_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(TELVAR_UNITY)
  # A batch makes a file-local type look header-local to GCC: that warning says nothing here.
  list(APPEND TELVAR_WARNINGS $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# Precompiled headers shared by all Qt-based targets. Two hosts compile them once for the whole build
# (one for libraries and programs, one for tests with gtest and gmock); a header of its own for each
# target made every build folder several gigabytes and every cold build many minutes longer. They
# hold the Qt and standard headers most sources include, the widgets' among them: parsing those
# was about half of a test batch's compile time.
set(TELVAR_PCH_CORE <QString> <QStringList> <QByteArray> <QVariant> <QDateTime> <QHash> <QMap> <QList> <QVector>
  <QFile> <QFileInfo> <QDir> <QRegularExpression> <QCoreApplication> <QTimer>
  <memory> <vector> <string> <functional> <optional> <algorithm> <cmath>)
set(TELVAR_PCH_WIDGETS <QApplication> <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QCheckBox>
  <QComboBox> <QGroupBox> <QKeyEvent>)
# The widgets' headers come by their folders alone: the QT_GUI_LIB and QT_WIDGETS_LIB macros that
# linking the modules defines would make the header unusable for the targets that use Qt Core only.
set(TELVAR_PCH_WIDGET_DIRS $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
add_library(telvar_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_host.cpp)
target_compile_options(telvar_pch PRIVATE ${TELVAR_WARNINGS})
target_link_libraries(telvar_pch PRIVATE Qt6::Core)
target_include_directories(telvar_pch SYSTEM PRIVATE ${TELVAR_PCH_WIDGET_DIRS})
target_precompile_headers(telvar_pch PRIVATE ${TELVAR_PCH_CORE} ${TELVAR_PCH_WIDGETS})
set_target_properties(telvar_pch PROPERTIES UNITY_BUILD OFF)
add_library(telvar_pch_test OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_host.cpp)
target_compile_options(telvar_pch_test PRIVATE ${TELVAR_WARNINGS})
target_link_libraries(telvar_pch_test PRIVATE Qt6::Core GTest::gtest GTest::gmock)
target_include_directories(telvar_pch_test SYSTEM PRIVATE ${TELVAR_PCH_WIDGET_DIRS})
target_precompile_headers(telvar_pch_test PRIVATE ${TELVAR_PCH_CORE} ${TELVAR_PCH_WIDGETS} <gtest/gtest.h>
  <gmock/gmock.h> <QTemporaryDir>)
set_target_properties(telvar_pch_test PROPERTIES UNITY_BUILD OFF)

# telvar_library(<name> [SHARED|STATIC] SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
function(telvar_library name)
  cmake_parse_arguments(A "SHARED;STATIC" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  # The registration entry points (LibraryRegistration.h) carry the version the library is built as.
  set(registration ${CMAKE_CURRENT_SOURCE_DIR}/Registration.cpp)
  if(A_SHARED AND registration IN_LIST A_SOURCES)
    set_source_files_properties(${registration} PROPERTIES
      COMPILE_DEFINITIONS TELVAR_VERSION="${PROJECT_VERSION}" SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  target_compile_options(${name} PRIVATE ${TELVAR_WARNINGS})
  if(A_SHARED)
    # The library's own calls bind to its own functions when linked (see -fno-semantic-interposition).
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
    # Every one of our libraries is loaded with the program, never opened later: their
    # thread_local caches may then live in the static block, reached without __tls_get_addr.
    target_compile_options(${name} PRIVATE -ftls-model=initial-exec)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_LIBS})
  target_precompile_headers(${name} REUSE_FROM telvar_pch)
endfunction()

# A test command's prefix that runs it against a server of its own, made in the folder that follows
# (scripts/lib/server.sh server_private).
set(TELVAR_PRIVATE_SERVER bash -c "source \"\$0\" && server_private \"\$@\"" ${CMAKE_SOURCE_DIR}/scripts/lib/server.sh)

# telvar_test(<name> LABEL <folder-label> SOURCES ... [LIBS ...] [DB] [GUI] [OWN_SERVER] [COST <seconds>]
#             [SHARDS <suites> ...])
# One CTest test per executable; the label names the module folder.
# DB marks tests that need the private server (they get a scratch database per suite).
# OWN_SERVER runs the program against a server of its own (TELVAR_PRIVATE_SERVER): programs that
# change server-wide state, the shared accounts among them, then run beside each other instead of
# in turn.
# COST is about how long the program takes on two cores: CTest starts the longest first, so that a
# fresh build folder, with no times of an earlier run, does not end on a long program running alone.
# SHARDS splits a long program into CTest tests name_1 .. name_n+1 that run beside the others: one
# for each group of suites given ("SuiteA:SuiteB"), and the last for every suite no group names, so
# that a suite added or renamed still runs. Whole suites, so that a suite's shared database is made
# once.
function(telvar_test name)
  cmake_parse_arguments(A "DB;GUI;OWN_SERVER" "LABEL;COST" "SOURCES;LIBS;SHARDS" ${ARGN})
  if(NOT A_LABEL)
    message(FATAL_ERROR "telvar_test(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${TELVAR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} telvar_testsupport GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM telvar_pch_test)
  set(labels ${A_LABEL})
  if(A_DB)
    list(APPEND labels db)
  endif()
  # One entry per shard: its test name and its filter ("*" for a program in one piece).
  set(tests ${name})
  set(filters "*")
  if(A_SHARDS)
    set(tests "")
    set(filters "")
    set(named "")
    set(i 0)
    foreach(group IN LISTS A_SHARDS)
      math(EXPR i "${i} + 1")
      string(REPLACE ":" ".*:" filter "${group}.*")
      list(APPEND tests ${name}_${i})
      list(APPEND filters "${filter}")
      list(APPEND named "${filter}")
    endforeach()
    math(EXPR i "${i} + 1")
    list(JOIN named ":" rest)
    list(APPEND tests ${name}_${i})
    list(APPEND filters "-${rest}")
  endif()
  list(LENGTH tests count)
  foreach(test filter IN ZIP_LISTS tests filters)
    set(command $<TARGET_FILE:${name}>)
    if(A_OWN_SERVER)
      set(command ${TELVAR_PRIVATE_SERVER} ${CMAKE_BINARY_DIR}/testdb/${test} ${command})
    endif()
    if(NOT filter STREQUAL "*")
      list(APPEND command --gtest_filter=${filter})
    endif()
    add_test(NAME ${test} COMMAND ${command})
    set_tests_properties(${test} PROPERTIES LABELS "${labels}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TELVAR_TEST_NAME=${name}")
    if(A_COST)
      math(EXPR cost "${A_COST} / ${count}")
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# Sources that cannot share a unity batch (file-local names that clash with a neighbour's) compile
# alone. The list holds paths from the source root, one a line.
function(telvar_unity_skips)
  file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/unity-skip.txt skips REGEX "^[^#]")
  foreach(path IN LISTS skips)
    # the property lives in the scope of the module folder that lists the source
    string(REGEX MATCH "^(lib|main|tests)/[^/]+|^[^/]+" module ${path})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${path})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${path} DIRECTORY ${CMAKE_SOURCE_DIR}/${module}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
