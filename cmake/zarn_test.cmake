# zarn_add_test(<name> SOURCES <files...> [LIBRARIES <targets...>] [LABELS <labels...>])
# One Qt Test executable per area, run by ctest on the offscreen platform. A test labelled "gl"
# needs a real GL surface and runs under a private Xvfb display instead.
function(zarn_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PRIVATE zarn_core zarn_test_support Qt5::Test ${ARG_LIBRARIES})
  if("gl" IN_LIST ARG_LABELS)
    add_test(NAME ${name} COMMAND ${ZARN_XVFB_WRAPPER} $<TARGET_FILE:${name}>)
    set(platform "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(platform "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT 300
    ENVIRONMENT "${platform};QT_QUICK_BACKEND=software;ZARN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
