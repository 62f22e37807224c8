/*
 * Builds the preferences pages and fits them to the session. The constructor sets up the form,
 * makes the handlers that need no session, asks PageOffer what the session is offered, then
 * removes or disables tabs and makes the remaining handlers to match. Since handlers connect to
 * saving as they are made, moving a line there also changes the save order. Later events adjust
 * layout and texts: the first show widens the window, a resize sets the sound list's height, and a
 * language change translates the form again.
 */
#include "Preferences/preferences_widget.h"

#include "Preferences/addins_handler.h"
#include "Preferences/audio_handler.h"
#include "Preferences/blf_handler.h"
#include "Preferences/confirmations_handler.h"
#include "Preferences/connect_save.h"
#include "Preferences/credentials_handler.h"
#include "Preferences/device_loader.h"
#include "Preferences/general_settings_handler.h"
#include "Preferences/language_handler.h"
#include "Preferences/logging_handler.h"
#include "Preferences/page_offer.h"
#include "Preferences/sounds_handler.h"
#include "Preferences/video_handler.h"
#include "Utils/windowing/window_manager.h"
#include "libqml/window/form_scene_tabs.h"
#include "libqml/window/qml_view.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

namespace Widgets {

namespace {

// Below this the list keeps the form's height.
const int SoundListScreenHeight = 600;
const int SoundListMinimumPointSize = 13;

} // namespace

const char* const PreferencesWidget::ConnectorListUrl = "qrc:/components/ConnectorList.qml";

PreferencesWidget::PreferencesWidget(Vorn::Sessions::SessionManagerBase* session, const Translators& translators,
    int tab, QAbstractItemModel* addinsModel, QWidget* parent)
    : Utils::HelpInterface(parent)
    , m_AddinsModel(addinsModel)
{
    // A page of its window, not a window of its own as the help base makes it.
    setWindowFlags(Qt::Widget);
    // PreferencesWindow::helpContext() finds this widget by this name, so the two spellings must
    // stay the same.
    setObjectName(QStringLiteral("preferencesWidget"));
    m_Form.setupUi(this);
    retranslate();

    // The handlers connect to saveSettings() as they are made, and save in that order.
    // Offered signed in or not: general settings, language (with the translators), logging.
    new Preferences::GeneralSettingsHandler(&m_Form, this);
    new Preferences::LanguageHandler(translators, &m_Form, this);
    new Preferences::LoggingHandler(&m_Form, this);

    const Preferences::PageOffer offer = Preferences::PageOffer::of(session);
    offerSignedIn(offer.signedIn);
    if (session) {
        // offerSignedIn() has just made the Proxy page current, so the requested page must be
        // chosen after it. Signed out, the tab argument is not looked at and the Proxy page stays
        // in front.
        selectTab(tab);
        if (!offer.videoTab)
            removeTab(m_Form.videoTab);
        if (!offer.audioTab)
            removeTab(m_Form.audioTab);
        setupAddins(offer);
        if (offer.callController) {
            new Preferences::SoundsHandler(
                &m_Form, offer.callController, session->getConfig(), offer.teamTelephony, this);
            if (offer.audioHandler) {
                // Its lists fill once the engine has read the devices, on the page's first show.
                new Preferences::AudioHandler(&m_Form, offer.callController->GetMediaHandlerAudio(), this);
                new Preferences::DeviceLoader(m_Form.audioTab, offer.callController);
            }
            if (offer.teamTelephony) {
                // The team telephony handler is connected to saving here, while the logging and
                // sounds handlers call connectSave() in their own constructors.
                connectSave(new Preferences::BlfHandler(&m_Form, this), this);
            } else {
                m_Form.teamTelephonyOptionsBox->hide();
            }
        } else {
            disableCallOptions();
        }
        new Preferences::CredentialsHandler(&m_Form, session, this);
        if (offer.videoHandler) {
            new Preferences::VideoHandler(&m_Form, offer.callController->GetMediaHandlerVideo(), this);
            new Preferences::DeviceLoader(m_Form.videoTab, offer.callController);
        }
        new Preferences::AddinsHandler(&m_Form, this);
        removeCredentialsTabWhenEmpty();
    }
    readProxySettings();
    // Last: it also writes the proxy.
    new Preferences::ConfirmationsHandler(&m_Form, session, this);
}

void PreferencesWidget::fitWidestPage()
{
    // The pages scroll down, never sideways: once laid out, the window widens to the widest page
    // with the vertical scroll bar beside it.
    QScrollArea* area = m_Form.scrollArea;
    // With contents 700 wide, a scroll bar of 16 and a frame of 1 on each side, 718 is needed; a
    // scroll area of 650 misses 68, and the window's minimum and current widths both grow by 68. A
    // window already wide enough is never narrowed.
    const int needed = m_Form.scrollAreaWidgetContents->minimumSizeHint().width()
        + area->verticalScrollBar()->sizeHint().width() + 2 * area->frameWidth();
    const int missing = needed - area->width();
    if (missing <= 0)
        return;
    QWidget* top = window();
    top->setMinimumWidth(top->minimumWidth() + missing);
    top->resize(top->width() + missing, top->height());
}

// The fitting waits for the first show because the widths it compares mean little before layout.
// m_Fitted keeps it to once, so a window the user has resized is not changed again when shown
// anew.
void PreferencesWidget::showEvent(QShowEvent* event)
{
    Utils::HelpInterface::showEvent(event);
    if (!m_Fitted) {
        m_Fitted = true;
        fitWidestPage();
    }
}

PreferencesWidget::~PreferencesWidget() = default;

QString PreferencesWidget::helpContext() const
{
    const QTabWidget* tabs = m_Form.preferencesTabs;
    return tabs ? tabs->tabText(tabs->currentIndex()) : QString();
}

// Runs once during setup and again whenever the model reports rows inserted or removed. Both
// signals come after the change, so rowCount() is already the new count. A null model, or one
// deleted since, hides the box.
void PreferencesWidget::setAddinsListVisibility()
{
    m_Form.manageAddinsBox->setVisible(m_AddinsModel && m_AddinsModel->rowCount() > 0);
}

// Each row takes the font's point size plus 5, and the list 3 more. Two rows at 10 points on a
// screen 1080 high count as 13 points: 2 * (13 + 5) + 3 = 39. The lower bound also covers a font
// sized in pixels, whose pointSize() is -1. No rows, or a screen of exactly 600, gives 0.
int PreferencesWidget::soundEventListHeight(int rows, int firstRowPointSize, int screenHeight)
{
    if (rows < 1 || screenHeight <= SoundListScreenHeight)
        return 0;
    return rows * (qMax(firstRowPointSize, SoundListMinimumPointSize) + 5) + 3;
}

void PreferencesWidget::resizeEvent(QResizeEvent* event)
{
    QListWidget* list = m_Form.soundEventsWidget;
    const int rows = list->count();
    const int height = soundEventListHeight(
        rows, rows > 0 ? list->item(0)->font().pointSize() : 0, Utils::WindowManager::availableGeometry().height());
    if (height > 0) {
        // Equal minimum and maximum heights pin the list to that height; the widths are passed
        // back as they were.
        list->setMinimumSize(list->minimumWidth(), height);
        list->setMaximumSize(list->maximumWidth(), height);
    }
    Utils::HelpInterface::resizeEvent(event);
}

// Installing or removing a translator makes Qt send LanguageChange, so a language saved in this
// very window arrives here too. languageChanged notifies for languageChangeProperty, which makes
// QML bindings that read the property evaluate again.
void PreferencesWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        emit languageChanged();
    }
    Utils::HelpInterface::changeEvent(event);
}

void PreferencesWidget::retranslate()
{
    m_Form.retranslateUi(this);
    // This text carries the application's name and is filled in by code, so it has to follow
    // retranslateUi(), which sets the form's own texts.
    m_Form.enableAPIProvider->setText(
        tr("Allow 3rd party applications to access %1").arg(QCoreApplication::applicationName()));
    setWindowTitle(tr("Preferences"));
}

// The General and Proxy pages are not in the list and stay usable without a session.
void PreferencesWidget::offerSignedIn(bool signedIn)
{
    QTabWidget* tabs = m_Form.preferencesTabs;
    for (QWidget* page : {m_Form.videoTab, m_Form.audioTab, m_Form.credentialsTab, m_Form.addinsTab})
        tabs->setTabEnabled(tabs->indexOf(page), signedIn);
    tabs->setCurrentWidget(m_Form.proxyTab);
    for (QWidget* group : {m_Form.confirmationsBox, m_Form.miscellaneousBox, m_Form.teamTelephonyOptionsBox})
        group->setVisible(signedIn);
}

void PreferencesWidget::selectTab(int tab)
{
    // The General page has no entry: 0 and unknown numbers such as 9 fall back to it through the
    // default of value().
    const QMap<int, QWidget*> pages {{AudioTab, m_Form.audioTab}, {VideoTab, m_Form.videoTab},
        {CredentialsTab, m_Form.credentialsTab}, {ProxyTab, m_Form.proxyTab}, {AddinsTab, m_Form.addinsTab}};
    m_Form.preferencesTabs->setCurrentWidget(pages.value(tab, m_Form.generalTab));
}

void PreferencesWidget::removeTab(QWidget* page)
{
    // The page stays a child of the container, so a handler may still fill its widgets.
    const int index = m_Form.preferencesTabs->indexOf(page);
    // indexOf() gives -1 for a page already taken out, so removing it again does nothing.
    if (index >= 0)
        m_Form.preferencesTabs->removeTab(index);
}

// There are three outcomes: no tab at all, a tab without the add-in groups, or the tab with the
// connector list loaded. The first two return before the model is connected, so a later row cannot
// bring the hidden groups back.
void PreferencesWidget::setupAddins(const Preferences::PageOffer& offer)
{
    if (!offer.addinsTab) {
        removeTab(m_Form.addinsTab);
        return;
    }
    if (!offer.addinsInterface) {
        m_Form.addinSettingsBox->hide();
        m_Form.manageAddinsBox->hide();
        m_Form.manageAddinsWidget->hide();
        return;
    }
    QML::View* list = m_Form.manageAddinsWidget;
    list->setResizeMode(QQuickWidget::SizeRootObjectToView);
    // Set before the source is loaded, so that the list finds "rootWindow" when its bindings are
    // first evaluated.
    list->viewContext()->setContextProperty(QStringLiteral("rootWindow"), this);
    // Tab goes through the list's controls and on to the page's next widget.
    new QML::FormSceneTabs(list);
    if (list->loadSource(QUrl(QString::fromLatin1(ConnectorListUrl))))
        list->rootObject()->setProperty("useAcceptanceButtons", false);
    else
        ZU_LOG(Zu::Core::Logging::Warning) << "The connector list did not load:" << list->errors();
    setAddinsListVisibility();
    if (m_AddinsModel) {
        ZU_CONNECT(m_AddinsModel, SIGNAL(rowsInserted(QModelIndex, int, int)), this, SLOT(setAddinsListVisibility()));
        ZU_CONNECT(m_AddinsModel, SIGNAL(rowsRemoved(QModelIndex, int, int)), this, SLOT(setAddinsListVisibility()));
    }
}

void PreferencesWidget::disableCallOptions()
{
    QTabWidget* tabs = m_Form.preferencesTabs;
    for (QWidget* page : {m_Form.audioTab, m_Form.videoTab}) {
        // The constructor may have removed either page already, and its index is then -1.
        const int index = tabs->indexOf(page);
        if (index >= 0)
            tabs->setTabEnabled(index, false);
    }
    m_Form.teamTelephonyOptionsBox->setEnabled(false);
}

// Must run after the credentials handler has worked on the page. childrenRect() leaves hidden
// children out, so a page whose widgets are all hidden counts as empty and goes.
void PreferencesWidget::removeCredentialsTabWhenEmpty()
{
    if (m_Form.credentialsTab->childrenRect().height() == 0)
        removeTab(m_Form.credentialsTab);
}

// The four address fields are filled whatever the type, but can be edited only for type 2; stored
// addresses thus stay visible while no proxy or the system's is chosen.
void PreferencesWidget::readProxySettings()
{
    using Catalogue = Vorn::SettingsCatalogue;
    const int type = Vorn::readSetting(Catalogue::ProxyType);
    m_Form.noProxy->setChecked(type == 0);
    m_Form.systemProxy->setChecked(type == 1);
    m_Form.zarnProxy->setChecked(type == 2);
    m_Form.proxyhostfield->setText(Vorn::readSetting(Catalogue::ProxyHttpServer));
    m_Form.proxyportfield->setText(Vorn::readSetting(Catalogue::ProxyHttpPort));
    m_Form.secureproxyhostfield->setText(Vorn::readSetting(Catalogue::ProxyHttpsServer));
    m_Form.secureproxyportfield->setText(Vorn::readSetting(Catalogue::ProxyHttpsPort));
    const bool ownProxy = m_Form.zarnProxy->isChecked();
    for (QWidget* field :
        {m_Form.proxyhostfield, m_Form.proxyportfield, m_Form.secureproxyhostfield, m_Form.secureproxyportfield})
        field->setEnabled(ownProxy);
}

} // namespace Widgets
