#pragma once

#include "libqml/components/panes/active_comms_pane.h"
#include "libqml/components/panes/contacts_pane.h"
#include "libqml/components/panes/dialpad_pane.h"
#include "libqml/components/panes/directory_pane.h"
#include "libqml/components/panes/history_pane.h"
#include "libqml/components/panes/pane_router.h"
#include "libqml/components/panes/rooms_pane.h"
#include "libqml/components/panes/selection_sources.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

namespace Providers {
class Factory;
}
namespace Utils {
class ActiveCommsDragDropHandler;
class CommunicationSessionUiHelper;
namespace Search {
class SearchManager;
}
} // namespace Utils
namespace Vorn {
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
}
namespace Databases {
class Comms;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

// The main window's pane controllers, built in one place in the order they need each other and
// wired among themselves: each list's selection feeds the action sources, the search manager feeds
// the directory, and the router reaches every pane. What the panes tell the window is the window's
// to connect. Any session object may be missing; the panes then stay empty.
class MainWindowPanes : public QObject
{
    Q_OBJECT

public:
    struct Session
    {
        Vorn::Sessions::SessionManagerBase* session = nullptr;
        const Vorn::Configuration::Config* config = nullptr;
        Vorn::Contacts::Contacts* contacts = nullptr;
        // Shows the card a pane asks for; may be null.
        Providers::Factory* factory = nullptr;
        // The history of communications; may be null.
        Vorn::Databases::Comms* commsDatabase = nullptr;
    };

    MainWindowPanes(const Session& session, QObject* parent);

    Panes::ActiveCommsPane* activeComms() const { return m_ActiveComms; }
    // The titles and texts of the active communications.
    Utils::CommunicationSessionUiHelper* commsSessionUiHelper() const { return m_CommsSessionUiHelper; }
    Panes::ContactsPane* contacts() const { return m_Contacts; }
    Panes::SelectionSources* sources() const { return m_Sources; }
    Panes::DialpadPane* dialpad() const { return m_Dialpad; }
    Panes::DirectoryPane* directory() const { return m_Directory; }
    Utils::Search::SearchManager* searchManager() const { return m_SearchManager; }
    Panes::HistoryPane* history() const { return m_History; }
    Panes::RoomsPane* rooms() const { return m_Rooms; }
    Panes::PaneRouter* router() const { return m_Router; }
    // The panes' objects the scene reads by name ("contactModel", ...), for its context.
    QList<QPair<QString, QObject*>> contextObjects() const;

private:
    void createActiveComms(const Session& session);
    void createContacts(const Session& session);
    void createDirectory(const Session& session);
    void createHistory(const Session& session);
    void createRoomsAndRouter(const Session& session);

    Panes::ActiveCommsPane* m_ActiveComms = nullptr;
    Utils::ActiveCommsDragDropHandler* m_ActiveCommsDragDrop = nullptr;
    Utils::CommunicationSessionUiHelper* m_CommsSessionUiHelper = nullptr;
    Panes::ContactsPane* m_Contacts = nullptr;
    Panes::SelectionSources* m_Sources = nullptr;
    Panes::DialpadPane* m_Dialpad = nullptr;
    Panes::DirectoryPane* m_Directory = nullptr;
    Utils::Search::SearchManager* m_SearchManager = nullptr;
    Panes::HistoryPane* m_History = nullptr;
    Panes::RoomsPane* m_Rooms = nullptr;
    Panes::PaneRouter* m_Router = nullptr;
};

} // namespace QML
