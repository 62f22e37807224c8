#pragma once

#include "Utils/call_settings/call_settings_page.h"
#include "libqml/components/panes/pane_name.h"

#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QQmlEngine;
class QSortFilterProxyModel;

namespace Models {
class LeftPaneButtonsModel;
}
namespace Providers {
class MenuActionProvider;
}
namespace Utils {
class BadgeHandler;
class BadgeImageProvider;
class CallSettingsToolbarHelper;
} // namespace Utils
namespace Vorn {
namespace Models {
class Timeline;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

// The main window's left pane: its buttons (the panes and pages the configuration offers, in their
// configured order, and the one the user had last), the badge of the history button with its
// image provider, and the call-settings button's helper.
class LeftPane : public QObject
{
    Q_OBJECT

public:
    // The badge counts what the history and the session's message-waiting count have; menuActions
    // (the call-settings command) may be null.
    LeftPane(Vorn::Sessions::SessionManagerBase* session, Providers::MenuActionProvider* menuActions,
        Vorn::Models::Timeline* history, QObject* parent);
    // Takes its image provider out of the shared engine, which outlives the window.
    ~LeftPane() override;

    Models::LeftPaneButtonsModel* buttons() const { return m_Buttons; }
    QAbstractItemModel* sortedButtons() const;
    // The pane the user had last, where it still exists; NoView else.
    Panes::Pane lastPane() const;
    Utils::BadgeHandler* badgeHandler() const { return m_Badge; }
    Utils::CallSettingsToolbarHelper* callSettingsHelper() const { return m_CallSettings; }
    // The badge's image provider ("badge") on the engine, once; the engine owns it from there.
    void addBadgeImages(QQmlEngine* engine);

signals:
    // The call-settings button asked for the window at that page.
    void openCallSettings(Utils::CallSettingsPage page);

private:
    Utils::CallSettingsToolbarHelper* m_CallSettings;
    Utils::BadgeHandler* m_Badge;
    Models::LeftPaneButtonsModel* m_Buttons;
    QSortFilterProxyModel* m_SortedButtons;
    QPointer<QQmlEngine> m_Engine;
    Utils::BadgeImageProvider* m_BadgeImages = nullptr;
};

} // namespace QML
