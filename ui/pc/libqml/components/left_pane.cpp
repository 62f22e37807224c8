/*
 * Creates the left pane's helpers at construction and ties them together. The call-settings
 * helper's requests leave through this object's own signal, with or without a page, and the badge
 * handler feeds the image provider that QML reads. The helpers are children of the pane and go
 * with it, but the image provider belongs to the QML engine, so addBadgeImages() hands it over and
 * the destructor takes it back.
 */
#include "libqml/components/left_pane.h"

#include "Models/left_pane_buttons_model.h"
#include "Providers/menu_action_provider.h"
#include "Utils/call_settings/call_settings_toolbar_helper.h"
#include "Utils/history/badge_handler.h"
#include "Utils/history/badge_image_provider.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QQmlEngine>
#include <QSortFilterProxyModel>

namespace QML {

namespace {

const QString BadgeProviderId = QStringLiteral("badge");

} // namespace

LeftPane::LeftPane(Vorn::Sessions::SessionManagerBase* session, Providers::MenuActionProvider* menuActions,
    Vorn::Models::Timeline* history, QObject* parent)
    : QObject(parent)
    , m_CallSettings(new Utils::CallSettingsToolbarHelper(
          session, this, menuActions ? menuActions->action(Providers::MenuActionId::CallSettings) : nullptr))
    // The session is the message-waiting source.
    , m_Badge(new Utils::BadgeHandler(history, session, this))
    , m_Buttons(new Models::LeftPaneButtonsModel(session ? session->getConfig() : nullptr, this))
    , m_SortedButtons(m_Buttons->createSortedProxy(this))
{
    ZU_CONNECT(m_CallSettings,
        QOverload<Utils::CallSettingsPage>::of(&Utils::CallSettingsToolbarHelper::openCallSettings), this,
        &LeftPane::openCallSettings);
    // The menu's last entry asks for no page: the window opens at its first.
    ZU_CONNECT(m_CallSettings, QOverload<>::of(&Utils::CallSettingsToolbarHelper::openCallSettings), this,
        [this] { emit openCallSettings(Utils::NoCallSettingsPage); });
    // What the session counted before this window is taken over.
    if (session)
        m_Badge->onMessages(session->messageWaitingCount(), 0);
}

LeftPane::~LeftPane()
{
    // m_Engine turns null if the engine dies first, and the provider has then gone with it. The
    // comparison spares a provider that another pane has since registered under the same name;
    // m_BadgeImages is only compared here, not dereferenced.
    if (m_Engine && m_BadgeImages && m_Engine->imageProvider(BadgeProviderId) == m_BadgeImages)
        m_Engine->removeImageProvider(BadgeProviderId);
}

QAbstractItemModel* LeftPane::sortedButtons() const
{
    return m_SortedButtons;
}

Panes::Pane LeftPane::lastPane() const
{
    return Panes::paneFromName(Models::LeftPaneButtonsModel::viewName(m_Buttons->lastActiveView()));
}

void LeftPane::addBadgeImages(QQmlEngine* engine)
{
    // A second call keeps the first provider, even when it brings another engine.
    if (!engine || m_BadgeImages)
        return;
    // One "badge" provider at a time on the shared engine.
    engine->removeImageProvider(BadgeProviderId);
    m_BadgeImages = new Utils::BadgeImageProvider(m_Badge);
    engine->addImageProvider(BadgeProviderId, m_BadgeImages);
    m_Engine = engine;
}

} // namespace QML
