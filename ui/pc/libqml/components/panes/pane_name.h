#pragma once

#include <QObject>
#include <QString>

namespace QML {
namespace Panes {
Q_NAMESPACE

// The panes of the main window's central area. The scene knows them by their state names: the key
// with a lower-case first letter ("contactsView", "historyView", ...); NoView is the empty name.
enum class Pane {
    NoView,
    ContactsView,
    DirectoryView,
    RoomsView,
    HistoryView,
    DialpadView,
    WebButtonView,
};
Q_ENUM_NS(Pane)

// The scene's state name of a pane.
QString paneName(Pane pane);
// The pane a state name stands for; NoView for an empty or unknown name.
Pane paneFromName(const QString& name);

} // namespace Panes
} // namespace QML
