# Build options shared by every target of the project.

option(KT_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
option(KT_WERROR "Treat compiler warnings as errors" OFF)

# The two "mode" setting values that switch on the service and the maker's mode.
# They are build settings so that a vendor build can change them.
set(KT_SERVICE_MODE_CODE "2718093" CACHE STRING "Settings value of \"mode\" that turns on the service mode")
set(KT_MAKER_MODE_CODE "brumpelhox" CACHE STRING "Settings value of \"mode\" that turns on the maker's mode")

add_library(kt_options INTERFACE)
# Form descriptions are tables of designated initialisers that rely on member defaults.
target_compile_options(kt_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(KT_WERROR)
  target_compile_options(kt_options INTERFACE -Werror)
endif()
target_compile_definitions(kt_options INTERFACE
  KT_SERVICE_MODE_CODE="${KT_SERVICE_MODE_CODE}"
  KT_MAKER_MODE_CODE="${KT_MAKER_MODE_CODE}"
  KT_VERSION_STRING="2013.06"
)
if(KT_SANITIZE)
  target_compile_options(kt_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kt_options INTERFACE -fsanitize=address,undefined)
endif()

# kt_add_core_library(NAME SOURCES... DEPS ...)
function(kt_add_core_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC kt_options ${A_DEPS})
endfunction()

# kt_add_gtest(NAME [GUI] SOURCES... DEPS ... LABELS ...): one GoogleTest executable registered with CTest.
# SIM_CLI: an end-to-end test that runs ktsetuper-cli against ktsim (both paths compiled in, both built
# first, the tests' support headers on the include path).
function(kt_add_gtest name)
  cmake_parse_arguments(A "GUI;SIM_CLI" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE kt_test_support_gui)
  else()
    target_link_libraries(${name} PRIVATE kt_test_support)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  if(A_SIM_CLI)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE KT_SIM_PATH="$<TARGET_FILE:ktsim>"
      KT_CLI_PATH="$<TARGET_FILE:ktsetuper-cli>")
    add_dependencies(${name} ktsim ktsetuper-cli)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${A_LABELS}")
  if("sanitize" IN_LIST A_LABELS)
    add_dependencies(sanitize_tests ${name})
  endif()
endfunction()
