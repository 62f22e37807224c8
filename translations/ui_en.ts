<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Application</name>
    <message>
        <source>UI setting error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t find UI settings file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initialization Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initialization of the application failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Theme Loading Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default theme not found. Please reinstall the client.
 Looked in %1 and %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initialization error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to initialize login window!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Providers::DefaultCallActionProvider</name>
    <message>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="43"/>
        <source>Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="45"/>
        <source>Call from Phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="47"/>
        <source>Video Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="132"/>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="147"/>
        <source>Default Call Type</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Providers::MenuActionProvider</name>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="106"/>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="108"/>
        <source>Preferences...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="110"/>
        <source>Queues</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="112"/>
        <source>Call Settings...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="114"/>
        <source>Open Application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="116"/>
        <source>Add Contact</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="118"/>
        <source>With %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="119"/>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="121"/>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="225"/>
        <source>Retrieve Parked Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="121"/>
        <source>With Phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="123"/>
        <source>Pull Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="125"/>
        <source>Sort by First Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="127"/>
        <source>Sort by Last Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="129"/>
        <source>Show Offline Contacts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="131"/>
        <source>Show Profile Photos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="133"/>
        <source>Show Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="135"/>
        <source>Sign Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="137"/>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="139"/>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="141"/>
        <source>Update Emergency Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="143"/>
        <source>Always on Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="145"/>
        <source>Copy Guest Join Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="147"/>
        <source>Reset Guest Join Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="149"/>
        <source>Test Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="194"/>
        <source>Sort Contacts</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Providers::MenuActionProviderWin</name>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider_win.cpp" line="18"/>
        <source>Retrieve Parked Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider_win.cpp" line="19"/>
        <source>Sort Contacts</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QML::QmlSecurityClassMenu</name>
    <message>
        <location filename="../ui/pc/libqml/items/qml_security_class_menu.cpp" line="8"/>
        <location filename="../ui/pc/libqml/items/qml_security_class_menu.cpp" line="21"/>
        <source>(Current Call)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
