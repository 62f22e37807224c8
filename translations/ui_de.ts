<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Application</name>
    <message>
        <source>UI setting error</source>
        <translation>Fehler in den UI-Einstellungen</translation>
    </message>
    <message>
        <source>Couldn&apos;t find UI settings file</source>
        <translation>Die UI-Einstellungsdatei wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Initialization Error</source>
        <translation>Initialisierungsfehler</translation>
    </message>
    <message>
        <source>Initialization of the application failed!</source>
        <translation>Die Initialisierung der Anwendung ist fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Theme Loading Error</source>
        <translation>Fehler beim Laden des Designs</translation>
    </message>
    <message>
        <source>Default theme not found. Please reinstall the client.
 Looked in %1 and %2</source>
        <translation>Das Standarddesign wurde nicht gefunden. Bitte installieren Sie den Client neu.
 Gesucht in %1 und %2</translation>
    </message>
    <message>
        <source>Initialization error</source>
        <translation>Initialisierungsfehler</translation>
    </message>
    <message>
        <source>Unable to initialize login window!</source>
        <translation>Das Anmeldefenster konnte nicht initialisiert werden!</translation>
    </message>
</context>
<context>
    <name>Providers::DefaultCallActionProvider</name>
    <message>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="43"/>
        <source>Call</source>
        <translation>Anrufen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="45"/>
        <source>Call from Phone</source>
        <translation>Vom Telefon anrufen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="47"/>
        <source>Video Call</source>
        <translation>Videoanruf</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="132"/>
        <location filename="../ui/pc/Providers/default_call_action_provider.cpp" line="147"/>
        <source>Default Call Type</source>
        <translation>Standard-Anrufart</translation>
    </message>
</context>
<context>
    <name>Providers::MenuActionProvider</name>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="106"/>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="108"/>
        <source>Preferences...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="110"/>
        <source>Queues</source>
        <translation>Warteschlangen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="112"/>
        <source>Call Settings...</source>
        <translation>Anrufeinstellungen...</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="114"/>
        <source>Open Application</source>
        <translation>Anwendung öffnen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="116"/>
        <source>Add Contact</source>
        <translation>Kontakt hinzufügen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="118"/>
        <source>With %1</source>
        <translation>Mit %1</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="119"/>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="121"/>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="225"/>
        <source>Retrieve Parked Call</source>
        <translation>Geparkten Anruf abholen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="121"/>
        <source>With Phone</source>
        <translation>Mit Telefon</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="123"/>
        <source>Pull Call</source>
        <translation>Anruf übernehmen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="125"/>
        <source>Sort by First Name</source>
        <translation>Nach Vorname sortieren</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="127"/>
        <source>Sort by Last Name</source>
        <translation>Nach Nachname sortieren</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="129"/>
        <source>Show Offline Contacts</source>
        <translation>Offline-Kontakte anzeigen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="131"/>
        <source>Show Profile Photos</source>
        <translation>Profilfotos anzeigen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="133"/>
        <source>Show Status</source>
        <translation>Status anzeigen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="135"/>
        <source>Sign Out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="137"/>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="139"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="141"/>
        <source>Update Emergency Address</source>
        <translation>Notrufadresse aktualisieren</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="143"/>
        <source>Always on Top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="145"/>
        <source>Copy Guest Join Link</source>
        <translation>Gast-Beitrittslink kopieren</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="147"/>
        <source>Reset Guest Join Link</source>
        <translation>Gast-Beitrittslink zurücksetzen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="149"/>
        <source>Test Call</source>
        <translation>Testanruf</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider.cpp" line="194"/>
        <source>Sort Contacts</source>
        <translation>Kontakte sortieren</translation>
    </message>
</context>
<context>
    <name>Providers::MenuActionProviderWin</name>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider_win.cpp" line="18"/>
        <source>Retrieve Parked Call</source>
        <translation>Geparkten Anruf abholen</translation>
    </message>
    <message>
        <location filename="../ui/pc/Providers/menu_action_provider_win.cpp" line="19"/>
        <source>Sort Contacts</source>
        <translation>Kontakte sortieren</translation>
    </message>
</context>
<context>
    <name>QML::QmlSecurityClassMenu</name>
    <message>
        <location filename="../ui/pc/libqml/items/qml_security_class_menu.cpp" line="8"/>
        <location filename="../ui/pc/libqml/items/qml_security_class_menu.cpp" line="21"/>
        <source>(Current Call)</source>
        <translation>(Aktueller Anruf)</translation>
    </message>
</context>
</TS>
