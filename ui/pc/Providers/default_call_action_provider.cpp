/*
 * Offers the call types of the session as checkable menu entries and remembers which one is the
 * default. The constructor creates one QAction per type; initialize() must follow with a factory,
 * dropping the types the session lacks and choosing the current one. A click then passes through
 * actionTriggered(), which announces a changed choice, and setSelectedAction(), which moves the
 * check mark and stores it.
 */
#include "Providers/default_call_action_provider.h"

#include "Providers/factory.h"
#include "vorn/actions/provider.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>

namespace Providers {

namespace {

// One past the last valid index, so it serves both as the count of call types and as the \"not
// found\" result.
const int NoIndex = 3;

int indexOf(int id)
{
    switch (id) {
    case Vorn::Actions::Action::Call:
        return 0;
    case Vorn::Actions::Action::CallFromPhone:
        return 1;
    case Vorn::Actions::Action::VideoCall:
        return 2;
    default:
        return NoIndex;
    }
}

// The reverse of indexOf(): CallFromPhone maps to 1 and 1 maps back to it. The array, indexOf()
// and textOf() must keep the same order.
int idOf(int index)
{
    static const int ids[]
        = {Vorn::Actions::Action::Call, Vorn::Actions::Action::CallFromPhone, Vorn::Actions::Action::VideoCall};
    return index >= 0 && index < NoIndex ? ids[index] : int(Vorn::Actions::Action::NoAction);
}

QString textOf(int index)
{
    switch (index) {
    case 0:
        return DefaultCallActionProvider::tr("Call");
    case 1:
        return DefaultCallActionProvider::tr("Call from Phone");
    case 2:
        return DefaultCallActionProvider::tr("Video Call");
    default:
        return QString();
    }
}

} // namespace

DefaultCallActionProvider::DefaultCallActionProvider(QObject* parent)
    : Vorn::Actions::Source(parent)
    , m_AcceptedIds {
          Vorn::Actions::Action::Call, Vorn::Actions::Action::VideoCall, Vorn::Actions::Action::CallFromPhone}
{
    for (int index = 0; index < NoIndex; ++index)
        addAction(index, new QAction(this));
}

DefaultCallActionProvider::~DefaultCallActionProvider()
{
    delete m_Menu;
    delete m_Provider;
}

void DefaultCallActionProvider::addAction(int index, QAction* action)
{
    // An action already held at this index is deleted; for a free index take() gives null and
    // nothing happens.
    delete m_Actions.take(index);
    action->setCheckable(true);
    action->setChecked(false);
    m_Actions.insert(index, action);
    action->setText(textOf(index));
    Zu::Core::Logging::checkConnection(
        bool(connect(action, SIGNAL(triggered()), this, SLOT(actionTriggered()))), 3, __FILE__, __LINE__, Q_FUNC_INFO);
}

void DefaultCallActionProvider::initialize(Providers::Factory* factory)
{
    ZU_ASSERT_RETURN(factory);
    Vorn::Actions::Provider* provider = factory->createActionsProvider(this, true);
    // The factory may hand back the provider already in use, which must not be deleted here.
    if (provider != m_Provider) {
        delete m_Provider;
        m_Provider = provider;
    }
    ZU_ASSERT_RETURN(m_Provider);
    m_Provider->setAcceptedActions(m_AcceptedIds, true);
    m_Provider->setActionSource(this);

    QList<int> available;
    for (int id :
        {Vorn::Actions::Action::Call, Vorn::Actions::Action::CallFromPhone, Vorn::Actions::Action::VideoCall}) {
        linkAction(id);
        // Checked after linkAction(), which removes the action of a type the provider does not
        // know.
        if (m_Actions.contains(indexOf(id)))
            available.append(id);
    }
    ZU_LOG_TRACE << "Acceptable actions count: " << available.size();

    const int stored = Vorn::readSetting(Vorn::SettingsCatalogue::DefaultCallAction);
    // A stored type counts only if it is on offer. With VideoCall stored but only Call and
    // CallFromPhone available, Call becomes current, being first in the loop above.
    if (available.contains(stored))
        m_Current = stored;
    else
        m_Current = available.isEmpty() ? int(Vorn::Actions::Action::NoAction) : available.first();
    ZU_LOG_DEBUG << "Selecting defaul action to be: " << m_Current;
    emit defaultCallActionChanged(Vorn::Actions::Action::Id(m_Current));
}

// Keeps the QAction of a call type the session offers; drops the others for good.
void DefaultCallActionProvider::linkAction(int id)
{
    QAction* action = m_Actions.value(indexOf(id), nullptr);
    if (!action)
        return;
    if (m_Provider->getActionById(id)) {
        m_Provider->linkQAction(action, id);
    } else {
        m_Actions.remove(indexOf(id));
        action->deleteLater();
    }
}

QMenu* DefaultCallActionProvider::menu()
{
    if (m_Menu)
        return m_Menu;
    m_Menu = new QMenu;
    m_Menu->setTitle(tr("Default Call Type"));
    for (QAction* action : qAsConst(m_Actions))
        m_Menu->addAction(action);
    // A menu with a single entry offers no choice, so the caller gets null instead.
    if (m_Menu->actions().size() > 1) {
        setSelectedAction();
        return m_Menu;
    }
    delete m_Menu;
    return nullptr;
}

void DefaultCallActionProvider::retranslate()
{
    if (!m_Menu)
        return;
    m_Menu->setTitle(tr("Default Call Type"));
    for (auto it = m_Actions.cbegin(); it != m_Actions.cend(); ++it)
        it.value()->setText(textOf(it.key()));
}

QList<Vorn::Actions::ActionData> DefaultCallActionProvider::getActions() const
{
    QList<Vorn::Actions::ActionData> actions;
    for (int id : m_AcceptedIds)
        actions.append(Vorn::Actions::ActionData(id));
    return actions;
}

int DefaultCallActionProvider::getSourceType() const
{
    return 10;
}

void DefaultCallActionProvider::actionTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    ZU_ASSERT_RETURN(action);
    const int index = m_Actions.key(action, NoIndex);
    if (index != NoIndex) {
        const int id = idOf(index);
        if (id != m_Current) {
            m_Current = id;
            emit defaultCallActionChanged(Vorn::Actions::Action::Id(m_Current));
        }
    }
    // Needed even when the choice is unchanged: clicking a checkable action toggles it, so
    // clicking the current one would leave it unchecked.
    setSelectedAction();
}

void DefaultCallActionProvider::setSelectedAction()
{
    for (QAction* action : qAsConst(m_Actions))
        action->setChecked(false);
    // Without a menu nothing is stored, so a fallback picked in initialize() does not overwrite
    // the user's setting until the menu is built.
    if (!m_Menu || m_Current == Vorn::Actions::Action::NoAction)
        return;
    if (QAction* current = m_Actions.value(indexOf(m_Current), nullptr))
        current->setChecked(true);
    Vorn::writeSetting(Vorn::SettingsCatalogue::DefaultCallAction, m_Current);
}

} // namespace Providers
