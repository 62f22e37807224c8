# The program's layers, from the bottom up. Each is a library (static, but shared in a sanitizer
# build: ZARN_LAYER_LIBRARY_TYPE; the base library and the back-end interface are shared in every
# build) that may include and link only the layers below it:
#
#   zarn_zu             platform/zu                      base library
#   zarn_os             platform/os, qtsingleapplication  desktop integration; uses zu
#   zarn_vorn_backend   platform/vorn/backend            the back-end interface: requests, errors, records,
#                                                        connection and service; uses zu
#   zarn_vorn           platform/vorn                    client platform; uses the back-end interface
#   zarn_vorn_sim       platform/vorn/sim                the simulated service, a back end; uses the interface
#   zarn_vorn_xmpp      platform/vorn/xmpp               the XMPP back end and the program's QXmpp client; uses the
#                                                        interface
#   zarn_vorn_sip       platform/vorn/sip                the SIP back end; uses the interface
#   zarn_vorn_ldap      platform/vorn/ldap               the corporate directory over LDAP; uses the interface
#   zarn_ui_foundation  ui/pc: libqml window, items and utils, Widgets, Dialogs, the general helpers
#                       (Utils/windowing, text with the constants and languages, sounds, actions, files, settings), QML
#                       controls and components (qml/foundation.qrc)
#   zarn_ui_components  ui/pc: libqml components, Providers, the windows' helpers (the other Utils
#                       folders), the windows' QML scenes (qml/qml.qrc)
#   zarn_core           ui/pc: the application (every layer below)
#
# A layer's files are compiled through a directory of symbolic links in the build tree,
# ${ZARN_LAYER_DIR}/<layer>, holding that layer's files only at their usual relative paths
# ("zu/bytes.h", "Utils/text/string_helper.h"). That directory is the layer's include root, exported
# to the layers above; the source directories are on no include path. So a header of a higher layer
# is found neither through an include path nor beside the including file, even where two layers
# share a source tree (ui/pc and its folders).
set(ZARN_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)

# zarn_layer_keep(<files...>): files this configuration puts in a layer's include root. Whatever else
# lies there when the configuration ends (a file taken out of a list, a form removed) is deleted then,
# so it does not stay reachable; what is kept keeps its time stamp, so a second configuration
# rebuilds nothing.
function(zarn_layer_keep)
  foreach(file IN LISTS ARGN)
    # As the pruning's listing spells it: "root/./name" is "root/name".
    get_filename_component(file ${file} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ZARN_LAYER_KEPT ${file})
  endforeach()
endfunction()

function(zarn_prune_layer_roots)
  get_property(roots GLOBAL PROPERTY ZARN_LAYER_ROOTS)
  get_property(kept GLOBAL PROPERTY ZARN_LAYER_KEPT)
  foreach(root IN LISTS roots)
    file(GLOB_RECURSE present LIST_DIRECTORIES false ${root}/*)
    foreach(file IN LISTS present)
      if(NOT file IN_LIST kept)
        file(REMOVE ${file})
      endif()
    endforeach()
  endforeach()
endfunction()

# Precompiled headers: the Qt and standard headers that most files of a layer include, parsed once for
# the layer instead of once per file (a third to two thirds of a compile). Each file still includes
# what it uses; CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them. One set per kind of layer,
# holding only the Qt modules such a layer links: CORE, GUI or UI.
set(ZARN_PCH_CORE <QAbstractListModel> <QByteArray> <QDateTime> <QDebug> <QHash> <QList> <QMap> <QMetaType>
  <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QVariant> <QVector> <algorithm> <functional>
  <map> <memory> <vector>)
set(ZARN_PCH_GUI ${ZARN_PCH_CORE} <QImage> <QPixmap> <QSize> <QUrl>)
set(ZARN_PCH_UI ${ZARN_PCH_GUI} <QAction> <QColor> <QCoreApplication> <QEvent> <QFont> <QMenu> <QQmlEngine>
  <QQuickItem> <QQuickWidget> <QRect> <QSettings> <QWidget>)

# zarn_add_layer(<target> <CORE|GUI|UI> [SHARED]): the library and its include root, holding only what
# this configuration puts there (zarn_layer_keep), and its precompiled headers. SHARED: a shared library
# in every build, for a layer that a plugin shares with the program: linked statically, the plugin
# would carry a copy of its own, with meta-objects and state apart from the program's.
function(zarn_add_layer target headers)
  set(root ${ZARN_LAYER_DIR}/${target})
  file(MAKE_DIRECTORY ${root})
  get_property(roots GLOBAL PROPERTY ZARN_LAYER_ROOTS)
  if(NOT roots)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zarn_prune_layer_roots)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZARN_LAYER_ROOTS ${root})
  if(NOT ZARN_LAYER_LIBRARY_TYPE)
    set(ZARN_LAYER_LIBRARY_TYPE STATIC)
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 layer "SHARED" "" "")
  if(layer_SHARED)
    set(ZARN_LAYER_LIBRARY_TYPE SHARED)
  endif()
  add_library(${target} ${ZARN_LAYER_LIBRARY_TYPE})
  if(ZARN_LAYER_LIBRARY_TYPE STREQUAL "SHARED")
    # As the static link order does, every symbol must come from the layer or those below it.
    target_link_options(${target} PRIVATE -Wl,-z,defs)
    # Beside the program, where it and its plugins find it.
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZARN_INSTALL_DIR}/lib)
    install(TARGETS ${target} LIBRARY DESTINATION bin/lib)
  endif()
  target_include_directories(${target} PUBLIC ${root})
  target_precompile_headers(${target} PRIVATE ${ZARN_PCH_${headers}})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang stamps a precompiled header with the time, which would make every user of it new to ccache.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  # Logs and debuggers name the file in the source tree, not its link.
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffile-prefix-map=${root}/=${ZARN_INCLUDE_BASE}/)
  # With a base directory, ccache hands the compiler the file behind the link, whose source directory
  # may hold a higher layer's files; the launcher keeps the link and makes the paths relative itself.
  if(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_SOURCE_DIR}/cmake/layer_compile.sh;${CMAKE_SOURCE_DIR};${CMAKE_BINARY_DIR};${CCACHE_PROGRAM}")
    # A precompiled header without the launcher's digest beside it may have come from another clone's
    # cache entry, naming that clone's files: it is made again.
    set(pch ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.pch)
    if(EXISTS ${pch} AND NOT EXISTS ${pch}.sum)
      file(REMOVE ${pch})
    endif()
  endif()
endfunction()

# zarn_layer_sources(<target> <files...>): files of the current source directory, given relative to
# it, join the layer at their path relative to ${ZARN_INCLUDE_BASE}, the directory include lines
# start from.
function(zarn_layer_sources target)
  set(root ${ZARN_LAYER_DIR}/${target})
  foreach(file IN LISTS ARGN)
    file(RELATIVE_PATH relative ${ZARN_INCLUDE_BASE} ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    set(link ${root}/${relative})
    get_filename_component(directory ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${directory})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${link} SYMBOLIC)
    zarn_layer_keep(${link})
    target_sources(${target} PRIVATE ${link})
  endforeach()
endfunction()

# zarn_layer_forms(<target> <forms...>): Qt Designer forms of the current source directory, compiled
# by uic into the layer's include root beside their path: "Dir/name.ui" gives "Dir/ui_name.h", so the
# layers above include it like any header of the layer.
function(zarn_layer_forms target)
  set(root ${ZARN_LAYER_DIR}/${target})
  foreach(file IN LISTS ARGN)
    file(RELATIVE_PATH relative ${ZARN_INCLUDE_BASE} ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    get_filename_component(directory ${relative} DIRECTORY)
    get_filename_component(name ${relative} NAME_WE)
    set(header ${root}/${directory}/ui_${name}.h)
    zarn_layer_keep(${header})
    add_custom_command(OUTPUT ${header}
      COMMAND Qt5::uic ${CMAKE_CURRENT_SOURCE_DIR}/${file} -o ${header}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${file} Qt5::uic
      COMMENT "Compiling form ${relative}"
      VERBATIM)
    # A target of this directory carries the rule, so the form may live in a subdirectory of the layer's.
    string(MAKE_C_IDENTIFIER ${relative} form_id)
    add_custom_target(${target}_form_${form_id} DEPENDS ${header} SOURCES ${file})
    add_dependencies(${target} ${target}_form_${form_id})
  endforeach()
endfunction()

# zarn_layer_qml(<target> <qrc>): a layer's QML files (scenes, controls, scripts), compiled ahead of
# time into its library. The layer's QML registration initialises them, since nothing else
# references a static library's resources.
function(zarn_layer_qml target qrc)
  # Qt's macro writes the filtered resource list again at each configuration; an unchanged list keeps
  # its time stamp, so that nothing is compiled again.
  get_filename_component(base ${qrc} NAME_WE)
  set(filtered ${CMAKE_CURRENT_BINARY_DIR}/${base}_qmlcache.qrc)
  set(before "")
  if(EXISTS ${filtered})
    file(READ ${filtered} before)
    file(TIMESTAMP ${filtered} stamp "%s" UTC)
  endif()
  qtquick_compiler_add_resources(resources ${qrc})
  if(EXISTS ${filtered} AND NOT before STREQUAL "")
    file(READ ${filtered} after)
    if(after STREQUAL before)
      execute_process(COMMAND touch -d @${stamp} ${filtered})
    endif()
  endif()
  add_library(${target}_qml OBJECT ${resources})
  target_link_libraries(${target}_qml PRIVATE Qt5::Core Qt5::Qml)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_qml>)
endfunction()
