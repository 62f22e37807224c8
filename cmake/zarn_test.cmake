# zarn_add_test(<name> SOURCES <files...> [LIBRARIES <targets...>] [LABELS <labels...>] [BARE])
# One Qt Test executable per area, run by ctest on the offscreen platform. A test labelled "gl"
# needs a real GL surface and runs under a private Xvfb display instead; one labelled "web" also
# runs the web engine; "chatwindow" marks a test that opens chat windows of the application; "scene"
# keeps the full unwinder for a window with a page beside image items; "xmpp" runs a private XMPP
# server (support/private_xmpp_server.h), Prosody (label "prosody" added); with "ejabberd" beside it
# the test also runs against ejabberd, as <name>_ejabberd; ZARN_XMPP_SERVER tells the two apart; "sip"
# runs a private Kamailio with liblinphone agents (support/private_kamailio.h, support/sip_peer.h).
# ("layers", tests/layers, compiles the include probes.)
# A list whose folders have lists of their own may set ZARN_TEST_WORKING_DIRECTORY, so that all of
# its tests run in one folder (tests/ui/pc: its own build folder, where the programs are built).
# The exit-time check reads one suppressions file: tests/lsan.supp with tests/lsan_exit.supp added.
set(ZARN_LSAN_EXIT_SUPPRESSIONS ${CMAKE_BINARY_DIR}/tests/lsan_exit.supp)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/lsan.supp ${CMAKE_SOURCE_DIR}/tests/lsan_exit.supp)
file(READ ${CMAKE_SOURCE_DIR}/tests/lsan.supp zarn_lsan_common)
file(READ ${CMAKE_SOURCE_DIR}/tests/lsan_exit.supp zarn_lsan_exit)
file(WRITE ${ZARN_LSAN_EXIT_SUPPRESSIONS} "${zarn_lsan_common}${zarn_lsan_exit}")

# GStreamer reads every plugin of the machine into its registry, and each plugin's caps become glib
# quarks: with a desktop's plugin sets (bad, gl, nice, qt5) they pass the 2,048 of glib's first quark
# table, which glib then drops on purpose, and LeakSanitizer reports that at exit. The tests see the
# plugins of the packages scripts/install_deps.sh installs, through links in the build tree and a
# registry of their own, whatever else the machine has.
set(ZARN_GST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/tests/gstreamer/plugins)
file(REMOVE_RECURSE ${ZARN_GST_PLUGIN_DIR})
file(MAKE_DIRECTORY ${ZARN_GST_PLUGIN_DIR})
execute_process(COMMAND dpkg-query -L libgstreamer1.0-0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
                OUTPUT_VARIABLE zarn_gst_files ERROR_QUIET)
string(REGEX MATCHALL "[^\n]*/gstreamer-1\\.0/[^/\n]+\\.so" zarn_gst_plugins "${zarn_gst_files}")
foreach(plugin IN LISTS zarn_gst_plugins)
  get_filename_component(plugin_name ${plugin} NAME)
  file(CREATE_LINK ${plugin} ${ZARN_GST_PLUGIN_DIR}/${plugin_name} SYMBOLIC)
endforeach()
set(ZARN_GST_ENVIRONMENT "GST_PLUGIN_SYSTEM_PATH_1_0=${ZARN_GST_PLUGIN_DIR}" "GST_PLUGIN_PATH_1_0="
  "GST_REGISTRY_1_0=${CMAKE_BINARY_DIR}/tests/gstreamer/registry.bin")

# zarn_test_paths(<target> <NAME> <path> [<NAME> <path>...]): each NAME is defined as its path relative
# to the build tree ($<TARGET_FILE:...> and the like too), which the test reads with BuildTree::path()
# (support/build_tree.h): no compile holds the checkout's absolute path, so another clone reuses it.
function(zarn_test_paths target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name path)
    target_compile_definitions(${target} PRIVATE "${name}=\"$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>\"")
  endwhile()
endfunction()

# The tests' precompiled header: Qt Test and the Qt and standard headers most tests include, parsed once
# for the tests instead of once per file. A compile may take another target's header
# only with the same options, and a test compiles as a program (position-independent executable), so a
# program of its own makes it, linked as those tests are. BARE tests go without: they link fewer Qt
# modules, and what Qt Test's headers and QTEST_MAIN declare follows the modules linked. A folder's list
# turns it on for its tests with set(ZARN_TEST_PCH ON).
set(ZARN_PCH_TEST ${ZARN_PCH_UI} <QApplication> <QDir> <QFile> <QLabel> <QLineEdit> <QPushButton> <QQmlContext>
  <QRegularExpression> <QSignalSpy> <QTemporaryDir> <QtTest>)
add_executable(zarn_test_pch ${CMAKE_SOURCE_DIR}/tests/support/test_pch_main.cpp)
target_link_libraries(zarn_test_pch PRIVATE zarn_core zarn_test_support Qt5::Test)
target_precompile_headers(zarn_test_pch PRIVATE ${ZARN_PCH_TEST})
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Clang stamps a precompiled header with the time, which would make every test's compile new to ccache.
  target_compile_options(zarn_test_pch PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
endif()

function(zarn_add_test name)
  cmake_parse_arguments(ARG "BARE" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  # BARE: only the libraries given, for a test of a lower layer that need not wait for the program.
  if(ARG_BARE)
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBRARIES})
  else()
    target_link_libraries(${name} PRIVATE zarn_core zarn_test_support Qt5::Test ${ARG_LIBRARIES})
    if(ZARN_TEST_PCH)
      target_precompile_headers(${name} REUSE_FROM zarn_test_pch)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
      endif()
    endif()
  endif()
  if("gl" IN_LIST ARG_LABELS)
    set(command ${ZARN_XVFB_WRAPPER} $<TARGET_FILE:${name}>)
    set(platform "QT_QPA_PLATFORM=xcb")
  else()
    set(command ${name})
    set(platform "QT_QPA_PLATFORM=offscreen")
  endif()
  set(working_directory ${CMAKE_CURRENT_BINARY_DIR})
  if(ZARN_TEST_WORKING_DIRECTORY)
    set(working_directory ${ZARN_TEST_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${working_directory})
  set(environment "${platform}" "QT_QUICK_BACKEND=software" "ZARN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    ${ZARN_GST_ENVIRONMENT})
  # Tests run as root, where the web engine's sandbox cannot start; any test that opens a chat's
  # window (a room joined by a link, say) loads the engine, not only those labelled "web".
  list(APPEND environment "QTWEBENGINE_DISABLE_SANDBOX=1")
  if(ZARN_SANITIZE)
    # The full unwinder is what lets the suppressions reach frames inside Qt's plugins and Mesa's
    # driver. The web engine's countless allocations would make it take minutes; for those tests
    # the fast one, which still reaches the engine's library frames, does.
    set(fast_unwind 0)
    if("web" IN_LIST ARG_LABELS)
      set(fast_unwind 1)
    endif()
    # The XMPP tests' TLS sign-ins allocate as much, and need no suppression inside Qt's plugins; so
    # do the SIP tests' liblinphone agents, whose start alone took seconds with the full unwinder.
    if("xmpp" IN_LIST ARG_LABELS OR "sip" IN_LIST ARG_LABELS)
      set(fast_unwind 1)
    endif()
    # A window with a page beside image items (popups, panes) needs the full unwinder again: the
    # scene graph's suppressions are reached only through Qt Quick's frames.
    if("scene" IN_LIST ARG_LABELS)
      set(fast_unwind 0)
    endif()
    # Pages and the application's chat windows leave the web engine's threads ending while
    # LeakSanitizer's exit-time tracer walks them; those tests check for leaks at a quiet point
    # before they end instead (ZARN_VERIFY_NO_LEAKS, tests/support/leak_check.h), which needs the
    # leak checker on. The tracer also read a bogus dynamic-TLS range of one of the engine's threads
    # and crashed, at exit or at that point alike, so it keeps no record of dynamic TLS there
    # (intercept_tls_get_addr=0); what the dynamic linker allocates for it stays reachable. Tests
    # that load the engine only now and then keep the exit-time check, with the same option.
    set(leak_options "suppressions=${ZARN_LSAN_EXIT_SUPPRESSIONS}:leak_check_at_exit=1:intercept_tls_get_addr=0")
    if("chatwindow" IN_LIST ARG_LABELS OR "web" IN_LIST ARG_LABELS)
      set(leak_options
        "suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:leak_check_at_exit=0:intercept_tls_get_addr=0")
    endif()
    # log4cxx 1.0's size-rolling appender frees its private part through the base's sized delete, a
    # mismatch inside the library that ASan stops at whenever the log configuration is reset.
    list(APPEND environment
      "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=${fast_unwind}:detect_stack_use_after_return=0:new_delete_type_mismatch=0"
      "LSAN_OPTIONS=${leak_options}:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  if("ejabberd" IN_LIST ARG_LABELS)
    list(REMOVE_ITEM ARG_LABELS ejabberd)
    add_test(NAME ${name}_ejabberd COMMAND ${command} WORKING_DIRECTORY ${working_directory})
    set_tests_properties(${name}_ejabberd PROPERTIES LABELS "${ARG_LABELS};ejabberd" TIMEOUT 300
      ENVIRONMENT "${environment};ZARN_XMPP_SERVER=ejabberd")
  endif()
  if("xmpp" IN_LIST ARG_LABELS)
    list(APPEND ARG_LABELS prosody)
    list(APPEND environment "ZARN_XMPP_SERVER=prosody")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300 ENVIRONMENT "${environment}")
endfunction()
