#pragma once

#include "Dialogs/settings_editor.h"

#include <QMap>
#include <QPointer>
#include <QTranslator>

class QAbstractItemModel;

namespace Preferences {
class Watcher;
}
namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Dialogs {

// The Preferences window: the page container with OK and Cancel. It deletes itself when closed;
// OK saves every page and then tells the watcher.
//
// One at a time, held by the application (Application::cbActionPreferences, menu action 1): every
// opener sets the action's "tab" property and triggers it; an open window is only raised and keeps
// its page.
class PreferencesWindow : public Dialogs::SettingsEditor
{
    Q_OBJECT
public:
    // session is null while nobody is signed in; tab is the page to open on (1 Audio, 2 Video,
    // 3 Credentials, 4 Proxy, 5 Add-ins, anything else General).
    static PreferencesWindow* create(Preferences::Watcher* watcher, Vorn::Sessions::SessionManagerBase* session,
        const QMap<int, QPointer<QTranslator>>& translators, int tab, QAbstractItemModel* addinsModel, bool alwaysOnTop,
        QWidget* parent = nullptr);

    ~PreferencesWindow() override;

    // The help topic of the page shown.
    QString helpContext() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    PreferencesWindow(bool alwaysOnTop, QWidget* parent);
};

} // namespace Dialogs
