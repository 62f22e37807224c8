/*
 * Puts a QML scene of rules into a widget form and ties it to the handler that stores them. The
 * scene reaches the handler, the text helper and the state names through this window, which it
 * knows as rootWindow, and decides through setSaveEnabled when OK can be pressed. OK goes straight
 * to the handler; the outcome comes back as a transaction state, which either closes the window or
 * becomes the status line. Handler and factory are held weakly, so each use checks that they still
 * exist.
 */
#include "libqml/components/presence_rules_window.h"

#include "Providers/factory.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/presence/presence_rules_ui_helper.h"
#include "Utils/windowing/escape_closer.h"
#include "Utils/windowing/stays_below_own_dialogs.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_view.h"
#include "vorn/backend/services/presence_rules_data.h"
#include "vorn/services/presence_rules_handler.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QQmlContext>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace QML {

using Vorn::Services::PresenceRulesHandler;

const char* const PresenceRulesWindow::RulesSceneUrl
    = "qrc:/windows/PresenceRulesWindow/PresenceRulesDataContainer.qml";

namespace {

// Placeholders are replaced in the string itself; without a Style the setting's text is returned
// as it was read.
QString themeCss()
{
    QString css = Vorn::readSetting(Vorn::SettingsCatalogue::PresenceRulesDialogCss);
    if (const Style* style = Style::instance())
        style->replaceCssWithStyle(css);
    return css;
}

} // namespace

PresenceRulesWindow::PresenceRulesWindow(PresenceRulesHandler* handler, Providers::Factory* factory, QWidget* parent)
    : Window(false, parent)
    , m_Handler(handler)
    , m_Factory(factory)
    , m_UiHelper(new Utils::PresenceRulesUiHelper(this))
    , m_RulesView(new View(this))
{
    // Clears the state left by an earlier save before buildForm reads it for the status line, and
    // before the window listens for changes, so that an old Saved neither shows nor closes the new
    // window.
    if (handler)
        handler->setTransactionState(PresenceRulesHandler::None);
    setWindowTitle(tr("Configure Presence"));
    buildForm();
    setResizable(false);

    // Set before the scene loads, since its bindings look the name up as soon as they are first
    // evaluated.
    m_RulesView->viewContext()->setContextProperty(QStringLiteral("rootWindow"), this);
    m_RulesView->setAcceptDrops(false);
    m_RulesView->loadSource(QUrl(QString::fromLatin1(RulesSceneUrl)));

    // Stays off until the scene calls setSaveEnabled, so opening the window does not by itself
    // offer a save.
    m_SaveButton->setEnabled(false);
    m_RulesView->setFocus();
    const QString css = themeCss();
    view()->setStyleSheet(css);
    m_StatusText->setStyleSheet(css);

    ZU_CONNECT(m_CancelButton, &QPushButton::clicked, this, &QWidget::close);
    Utils::closeOnEscape(this);
    Utils::OwnDialogs::markAsDialog(this);
    // Without a handler OK is connected to nothing, while Cancel and Escape still close the
    // window.
    if (handler) {
        ZU_CONNECT(m_SaveButton, &QPushButton::clicked, handler, &PresenceRulesHandler::setPresenceRules);
        ZU_CONNECT(handler, &PresenceRulesHandler::transactionStateChanged, this,
            &PresenceRulesWindow::cbTransactionStateChanged);
    }
}

PresenceRulesWindow::~PresenceRulesWindow()
{
    // The rules' scene reads this window: it goes while the window is still whole, not among the
    // children, by when QML already sees the window as gone.
    delete m_RulesView;
    // Deleting the view has already taken it off the window's child list, so it is not deleted
    // twice; the null keeps rulesView() from returning a dead pointer.
    m_RulesView = nullptr;
}

void PresenceRulesWindow::buildForm()
{
    // The window's own view holds no scene here: the form fills the window.
    view()->hide();
    setObjectName(QStringLiteral("PresenceRulesDialog"));
    resize(350, 260);
    setMinimumSize(350, 260);
    setMaximumSize(350, 600);
    setWindowOpacity(1);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 20, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_RulesView->setObjectName(QStringLiteral("rulesView"));
    m_RulesView->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_RulesView->setFixedSize(400, 180);
    m_RulesView->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_RulesView->setFocusPolicy(Qt::StrongFocus);
    layout->insertWidget(0, m_RulesView);

    m_StatusText = new QLabel(this);
    m_StatusText->setObjectName(QStringLiteral("statusText"));
    m_StatusText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_StatusText->setWordWrap(true);
    // The status line is the program's own text.
    m_StatusText->setTextFormat(Qt::PlainText);
    layout->addWidget(m_StatusText);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(10);
    buttons->addItem(new QSpacerItem(128, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_CancelButton = new QPushButton(this);
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_CancelButton->setDefault(true);
    m_CancelButton->setAutoDefault(true);
    buttons->addWidget(m_CancelButton);
    m_SaveButton = new QPushButton(this);
    m_SaveButton->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(m_SaveButton);
    layout->addLayout(buttons);
    // Gives the buttons and the status line their first texts, so it has to come after all three
    // widgets exist.
    retranslate();
}

void PresenceRulesWindow::retranslate()
{
    setWindowTitle(tr("Configure Presence"));
    m_CancelButton->setText(tr("Cancel"));
    m_SaveButton->setText(tr("OK"));
    // The status is worked out again from the handler's current state, so it changes language
    // along with the buttons.
    if (m_Handler)
        m_StatusText->setText(m_UiHelper->statusText(m_Handler->transactionState()));
}

QObject* PresenceRulesWindow::presenceRulesHandler() const
{
    return m_Handler.data();
}

QObject* PresenceRulesWindow::presenceRulesUiHelper() const
{
    return m_UiHelper;
}

// Translates the rules' own state number into the presence number the helper understands before
// asking for its text. Without a factory or helper the name is empty.
QString PresenceRulesWindow::getPresenceStateAsString(int state) const
{
    Utils::PresenceHelper* helper = m_Factory ? m_Factory->presenceHelper() : nullptr;
    if (!helper)
        return QString();
    return helper->availabilityText(Vorn::Services::PresenceRulesData::PresenceStateToIMPState(state));
}

void PresenceRulesWindow::setSaveEnabled(bool enabled)
{
    m_SaveButton->setEnabled(enabled);
}

// Saved is the one state that closes the window. In any other state, a failure included, it stays
// open with the edits in place and shows that state's text.
void PresenceRulesWindow::cbTransactionStateChanged()
{
    if (!m_Handler)
        return;
    const int state = m_Handler->transactionState();
    if (state == PresenceRulesHandler::Saved) {
        close();
        return;
    }
    m_StatusText->setText(m_UiHelper->statusText(state));
}

void PresenceRulesWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Window::changeEvent(event);
}

void PresenceRulesWindow::wheelEvent(QWheelEvent* event)
{
    // Passes on just the stronger axis, as a signal the scene can listen to: a turn of (0, 120)
    // gives 120 vertical, (-120, 30) gives -120 horizontal, and a tie counts as vertical. The base
    // class does not get the event.
    const QPoint delta = event->angleDelta();
    const bool vertical = qAbs(delta.y()) >= qAbs(delta.x());
    emit wheel(vertical ? delta.y() : delta.x(), vertical ? Qt::Vertical : Qt::Horizontal);
}

} // namespace QML
