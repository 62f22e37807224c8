# The About window's credits: the third-party components the program links, each with its licence
# as Debian ships it. zarn_credits() walks the link closure of the given targets after every target
# exists and writes the list as a C++ source of the layer that shows it, so the credits follow the
# build. A linked library without an entry below stops the configuration: nothing goes uncredited.

# "<link item>|<component>|<licence>"; components loaded at run time rather than linked are added
# through ZARN_RUNTIME_COMPONENTS by whoever loads them.
set(ZARN_CREDIT_TABLE
  "Qt5::Core|Qt Core|LGPL-3 or GPL-2"
  "Qt5::Gui|Qt GUI|LGPL-3 or GPL-2"
  "Qt5::Widgets|Qt Widgets|LGPL-3 or GPL-2"
  "Qt5::Network|Qt Network|LGPL-3 or GPL-2"
  "Qt5::Xml|Qt XML|LGPL-3 or GPL-2"
  "Qt5::Sql|Qt SQL|LGPL-3 or GPL-2"
  "Qt5::DBus|Qt D-Bus|LGPL-3 or GPL-2"
  "Qt5::Qml|Qt QML|LGPL-3 or GPL-2+"
  "Qt5::QmlModels|Qt QML Models|LGPL-3 or GPL-2+"
  "Qt5::Quick|Qt Quick|LGPL-3 or GPL-2+"
  "Qt5::QuickWidgets|Qt Quick Widgets|LGPL-3 or GPL-2+"
  "Qt5::Multimedia|Qt Multimedia|LGPL-3 or GPL-2"
  "Qt5::MultimediaWidgets|Qt Multimedia Widgets|LGPL-3 or GPL-2"
  "Qt5::WebEngine|Qt WebEngine|LGPL-3 or GPL-2"
  "Qt5::WebChannel|Qt WebChannel|LGPL-3 or GPL-2"
  "PkgConfig::LOG4CXX|Apache log4cxx|Apache-2.0"
  "PkgConfig::GCRYPT|libgcrypt|LGPL-2.1+"
  "PkgConfig::FONTCONFIG|Fontconfig|HPND-sell-variant"
  "PkgConfig::PULSE|PulseAudio client library (libpulse)|LGPL-2.1+"
  "Qt5Keychain::Qt5Keychain|QtKeychain|BSD-2-Clause"
  "PkgConfig::LDAP|OpenLDAP (libldap)|OpenLDAP-2.8"
  "PkgConfig::OPENLDAP|OpenLDAP (libldap)|OpenLDAP-2.8"
  "ldap|OpenLDAP (libldap)|OpenLDAP-2.8"
  "lber|OpenLDAP (liblber)|OpenLDAP-2.8"
  "sqlite3|SQLite|public-domain"
  "qxmpp|QXmpp|LGPL-2.1+"
  "QXmpp::QXmpp|QXmpp|LGPL-2.1+"
  "linphone|liblinphone|GPL-3+"
  "bctoolbox|bctoolbox|GPL-3+"
  "bellesip|belle-sip|GPL-3+"
  "mediastreamer|mediastreamer2|GPL-3+"
  "ortp|oRTP|GPL-3+"
)

# Link items that are not third-party components: the system's own libraries and link options.
set(ZARN_CREDIT_IGNORED "^(-.*|dl|m|pthread|rt|stdc\\+\\+|Threads::Threads|zarn.*)$")

function(_zarn_credit_walk item visited_var found_var parent_credited)
  set(visited ${${visited_var}})
  set(found ${${found_var}})
  # $<LINK_ONLY:x> and similar wrappers name the library inside.
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
  if(item MATCHES "^\\$<" OR item IN_LIST visited)
    return()
  endif()
  list(APPEND visited ${item})
  set(credited)
  foreach(row IN LISTS ZARN_CREDIT_TABLE)
    string(REGEX REPLACE "\\|.*" "" key "${row}")
    if(key STREQUAL item)
      set(credited ${item})
    endif()
  endforeach()
  # Imported targets are visible only in the directory that found them, so a component is known by
  # its name here, target or not.
  if(credited)
    list(APPEND found ${item})
  endif()
  if(TARGET ${item})
    get_target_property(type ${item} TYPE)
    set(children)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND children ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND children ${interface})
    endif()
    if(NOT credited AND NOT item MATCHES "^zarn")
      list(APPEND found ${item})
    endif()
    foreach(child IN LISTS children)
      _zarn_credit_walk(${child} visited found "${credited}")
    endforeach()
  elseif(NOT credited AND parent_credited STREQUAL "" AND NOT item MATCHES "${ZARN_CREDIT_IGNORED}")
    # A file of a credited component's own package is that component; any other is unknown.
    get_filename_component(name ${item} NAME_WE)
    string(REGEX REPLACE "^lib" "" name "${name}")
    list(APPEND found ${name})
  endif()
  set(${visited_var} ${visited} PARENT_SCOPE)
  set(${found_var} ${found} PARENT_SCOPE)
endfunction()

# zarn_credits(<output .cpp> <root targets...>)
function(zarn_credits output)
  set(visited)
  set(found)
  foreach(root IN LISTS ARGN)
    _zarn_credit_walk(${root} visited found "")
  endforeach()
  set(entries)
  foreach(item IN LISTS found ZARN_RUNTIME_COMPONENTS)
    set(entry)
    foreach(row IN LISTS ZARN_CREDIT_TABLE)
      string(REPLACE "|" ";" fields "${row}")
      list(GET fields 0 key)
      if(key STREQUAL item)
        list(GET fields 1 component)
        list(GET fields 2 licence)
        set(entry "${licence}|${component}")
      endif()
    endforeach()
    if(NOT entry)
      message(FATAL_ERROR "The program links ${item}, which the About credits do not name: add it to "
        "ZARN_CREDIT_TABLE in cmake/zarn_credits.cmake with its licence.")
    endif()
    list(APPEND entries "${entry}")
  endforeach()
  list(REMOVE_DUPLICATES entries)
  list(SORT entries)
  set(rows)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 licence)
    list(GET fields 1 component)
    string(APPEND rows "        {QStringLiteral(\"${component}\"), QStringLiteral(\"${licence}\")},\n")
  endforeach()
  set(ZARN_CREDIT_ROWS "${rows}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/credits_data.cpp.in ${output} @ONLY)
endfunction()
