/*
 * Assembles the Preferences window around a PreferencesWidget and connects its saving to the
 * watcher. create() is the way in, as the constructor is private: it makes the window, puts the
 * pages inside and only then adds the watcher. Afterwards the window just follows language changes
 * and passes the pages' help topic on.
 */
#include "Preferences/preferences_window.h"

#include "Preferences/preferences_widget.h"
#include "Utils/settings/preferences_watcher.h"
#include "zu/core/logging/logging.h"

#include <QEvent>

namespace Dialogs {

namespace {

// Must match the object name that PreferencesWidget gives itself; otherwise helpContext() finds
// nothing and returns an empty topic.
const char* const ContainerName = "preferencesWidget";

} // namespace

PreferencesWindow* PreferencesWindow::create(Preferences::Watcher* watcher, Vorn::Sessions::SessionManagerBase* session,
    const QMap<int, QPointer<QTranslator>>& translators, int tab, QAbstractItemModel* addinsModel, bool alwaysOnTop,
    QWidget* parent)
{
    auto* window = new PreferencesWindow(alwaysOnTop, parent);
    auto* container = new Widgets::PreferencesWidget(session, translators, tab, addinsModel, window);
    window->setMinimumSize(container->size());
    window->setContent(container, 0);
    // After the content's own connection: every page has saved when the watcher hears of it.
    if (watcher) {
        ZU_CONNECT(window, &Dialogs::SettingsEditor::saveSettings, watcher, &Preferences::Watcher::changed);
        ZU_CONNECT(window, &Dialogs::SettingsEditor::qualityDetectionEnabled, watcher,
            &Preferences::Watcher::qualityDetectionEnabled);
    }
    return window;
}

PreferencesWindow::PreferencesWindow(bool alwaysOnTop, QWidget* parent)
    : Dialogs::SettingsEditor(alwaysOnTop, parent)
{
    setObjectName(QStringLiteral("preferencesWindow"));
    // Closing destroys the window, so it must live on the heap, as create() arranges, and a
    // pointer kept to it has to notice its deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(tr("Preferences"));
    setCanMinimize(true);
    setCanMaximize(true);
}

PreferencesWindow::~PreferencesWindow() = default;

QString PreferencesWindow::helpContext() const
{
    const auto* container = findChild<Utils::HelpInterface*>(QLatin1String(ContainerName));
    return container ? container->helpContext() : QString();
}

void PreferencesWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setTitle(tr("Preferences"));
    Dialogs::SettingsEditor::changeEvent(event);
}

} // namespace Dialogs
