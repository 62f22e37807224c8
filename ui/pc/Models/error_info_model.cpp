/*
 * Keeps the rows of an error banner, at most one for each error type, and opens a message window
 * for a row on request. Signals of the session and its helpers either add or remove a single row
 * or start updateSessionStatuses, which asks m_Rules for the failing types and brings the rows in
 * line with them. Titles and texts are stored ready translated, so they are built again when the
 * language changes. A row's window is made when first shown and closed when the row goes.
 */
#include "Models/error_info_model.h"

#include "Dialogs/message_window.h"
#include "Utils/text/qobject_language_change.h"
#include "vorn/actions/action.h"
#include "vorn/actions/enabler.h"
#include "vorn/actions/webcollab_enabler.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/outlook_consent.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/presence/presence_controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QEvent>

namespace Models {

namespace {

using ConfigId = Vorn::Configuration::Id;

// The information icon of the program's message box.
constexpr int InformationIcon = 9;

// The rows a rebuild derives from the session; the others follow their own events.
bool isSessionRow(int type)
{
    // If one of these two counted as a session row, updateSessionStatuses would remove it whenever
    // failingTypes does not name it.
    return type != ErrorInfoModel::History && type != ErrorInfoModel::CommunicationsLimit;
}

} // namespace

ErrorInfoModel::ErrorInfoModel(
    Vorn::Sessions::SessionManagerBase* session, Vorn::Actions::WebcollabEnabler* webcollab, QObject* parent)
    : QAbstractListModel(parent)
    , m_Session(session)
    , m_Webcollab(webcollab)
    , m_Rules(session, webcollab)
{
    ZU_LOG_INFO << "Creating the error banner's model";
    Utils::QObjectLanguageChange::registerObject(this);
    // Without a session there is nothing to follow but web collaboration, and
    // updateSessionStatuses returns at once. The session's helpers are optional too: each is
    // followed only if it exists at this moment.
    if (session) {
        ZU_CONNECT(session, &Vorn::Sessions::SessionManagerBase::subSessionStateChanged, this,
            &ErrorInfoModel::updateSessionStatuses);
        ZU_CONNECT(session, &Vorn::Sessions::SessionManagerBase::reconnectionStateChanged, this,
            &ErrorInfoModel::reconnectionStateChanged);
        if (Vorn::Presence::PresenceController* presence = session->getPresenceController())
            ZU_CONNECT(presence, &Vorn::Presence::PresenceController::offlineModeChanged, this,
                &ErrorInfoModel::updateSessionStatuses);
        // Sub-sessions settle before the session is signed in again: look once it is.
        ZU_CONNECT(session, &Vorn::Sessions::SessionManagerBase::stateChange, this,
            [this](Vorn::Sessions::SessionManagerBase*, Vorn::Sessions::SessionManagerBase::State state) {
                if (state == Vorn::Sessions::SessionManagerBase::SignedIn)
                    updateSessionStatuses();
            });
        // Our Outlook objects report the user's consent, not a detection: a feature enabled is one
        // that finds no Outlook here.
        for (Vorn::Controllers::OutlookConsent* outlook :
            {static_cast<Vorn::Controllers::OutlookConsent*>(session->getOutlookCalendar()),
                static_cast<Vorn::Controllers::OutlookConsent*>(session->getOutlookContactSearch())}) {
            if (outlook)
                ZU_CONNECT(outlook, &Vorn::Controllers::OutlookConsent::enabledChanged, this,
                    &ErrorInfoModel::outlookFeatureChanged);
        }
        ZU_LOG_DEBUG << "Looking for the corporate directory search";
        if (auto* ldap = session->getLdapContactSearch()) {
            ZU_LOG_DEBUG << "Following the corporate directory's credentials";
            ZU_CONNECT(ldap, &Vorn::Controllers::Search::LdapContactSearch::authFailed, this,
                &ErrorInfoModel::ldapQueryAuthenticationFailed);
            ZU_CONNECT(ldap, &Vorn::Controllers::Search::LdapContactSearch::authSuccess, this,
                &ErrorInfoModel::ldapQueryAuthenticationFixed);
        }
        if (Vorn::Contacts::Contacts* contacts = session->contactsManager().data())
            ZU_CONNECT(
                contacts, &Vorn::Contacts::Contacts::readOnlyChanged, this, &ErrorInfoModel::contactsReadOnlyChanged);
    }
    if (webcollab)
        ZU_CONNECT(webcollab, &Vorn::Actions::Enabler::enable, this, &ErrorInfoModel::webCollabAuthorizationChanged);
    // The connection above brings later changes only, so the present state is read once here.
    webCollabAuthorizationChanged();
    // What already failed while the session signed in.
    updateSessionStatuses();
}

ErrorInfoModel::~ErrorInfoModel()
{
    // A window may never have been made or may be destroyed already; the row's guarded pointer is
    // then null and the row is skipped.
    for (const Row& row : qAsConst(m_Rows)) {
        if (row.window)
            row.window->close();
    }
}

int ErrorInfoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant ErrorInfoModel::data(const QModelIndex& index, int role) const
{
    // A row has two readable parts: the short title for display and the longer text as its status
    // tip.
    if (!index.isValid() || index.row() >= m_Rows.size())
        return QVariant();
    const Row& row = m_Rows.at(index.row());
    if (role == Qt::DisplayRole)
        return row.title;
    if (role == Qt::StatusTipRole)
        return row.text;
    return QVariant();
}

QList<int> ErrorInfoModel::types() const
{
    QList<int> result;
    for (const Row& row : m_Rows)
        result << row.type;
    return result;
}

Dialogs::MessageWindow* ErrorInfoModel::extendedInfoBox(int row) const
{
    // Null for a row outside the list, for a row whose window was never shown, and after the
    // window was destroyed.
    return row >= 0 && row < m_Rows.size() ? m_Rows.at(row).window.data() : nullptr;
}

ErrorInfoModel::Row ErrorInfoModel::makeRow(int type) const
{
    Row row;
    row.type = type;
    buildTexts(row);
    return row;
}

// Fills title, text and offersPreferences from the row's type, the configuration and the state of
// web collaboration. Type and window are left alone, so it can run again on a row that is already
// in the list, as webCollabAuthorizationChanged and event do.
void ErrorInfoModel::buildTexts(Row& row) const
{
    const Vorn::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    auto flag = [config](ConfigId id) { return Vorn::Configuration::flag(config, id); };
    // Cleared first because not every case sets them all. A DesktopShare row may stop offering the
    // preferences, and a ServerInterface row with neither feature must end with an empty title, by
    // which updateSessionStatuses knows to leave it out.
    row.offersPreferences = false;
    row.title.clear();
    row.text.clear();
    switch (row.type) {
    case NetworkLost:
        row.title = tr("Network connection lost");
        row.text = tr("All network based features are unavailable. Please check your network connection.");
        break;
    case Calls:
        row.title = tr("Calls unavailable");
        row.text = tr("Calling is unavailable. Please check your network connection and ensure that SIP is allowed.");
        break;
    case Chat:
        row.title = tr("Chat unavailable");
        row.text = tr("Chat is unavailable. Please check your network connection and ensure that XMPP is allowed.");
        break;
    case ServerInterface:
        // With both features on, this first message wins; it names calling from phone as well.
        if (flag(ConfigId::ServerCallServices)) {
            row.title = tr("Some events are unavailable");
            row.text = tr("Call settings and calling from phone is unavailable. Please check your network connection.");
        } else if (flag(ConfigId::CallFromPhone)) {
            row.title = tr("Calling from phone unavailable");
            row.text = tr("Calling from phone is unavailable. Please check your network connection and ensure that "
                          "your account is properly provisioned.");
        }
        break;
    case History:
        row.title = tr("Error retrieving history");
        row.text = tr("Unable to retrieve updated call logs. Please check your network connection.");
        break;
    case DesktopShare:
        // A failed connection is told apart from bad credentials, as new credentials would not
        // help against it.
        if (m_Webcollab && m_Webcollab->hasConnectionFailed()) {
            row.title = tr("Desktop share unavailable");
            row.text = tr("Unable to start desktop share. Please try again later. If the problem persists, please "
                          "contact your service provider.");
        } else {
            row.title = tr("Desktop share credential error");
            if (flag(ConfigId::ProviderDesktopShare)) {
                row.text = tr("Your Desktop Share credentials seem to be unavailable or invalid.");
            } else {
                row.text = tr("Your Desktop Share credentials seem to be unavailable or invalid. You can update your "
                              "credentials from the Preferences.");
                // Makes showExtendedInfo give the window a Cancel button beside OK and tie its
                // acceptance to the preferences.
                row.offersPreferences = true;
            }
        }
        break;
    case Ldap:
        row.title = tr("Corporate directory credential error");
        row.text = tr("Your LDAP credentials seem to be unavailable or invalid. You can update your credentials from "
                      "the Preferences.");
        row.offersPreferences = true;
        break;
    case Outlook:
        row.title = tr("Outlook not detected");
        row.text = tr("There was an error locating Microsoft Outlook on your system. If you have Outlook installed, "
                      "please exit and restart your client. If you do not have Outlook installed, you can disable "
                      "Outlook features via Preferences.");
        break;
    case EmergencyCalls:
        row.title = tr("Emergency calls unavailable");
        row.text = tr("Emergency calls are not supported. Please use another phone.");
        break;
    case ContactListReadOnly:
        row.title = tr("Contact list version mismatch");
        row.text = tr("Contact list version mismatch - contact list is read only.");
        break;
    case CommunicationsLimit:
        row.title = tr("No new communications allowed");
        row.text = tr("The maximum amount of communication windows has been reached. Please close some to open new "
                      "ones.");
        break;
    default:
        break;
    }
}

int ErrorInfoModel::indexOf(int type) const
{
    for (int i = 0; i < m_Rows.size(); ++i) {
        if (m_Rows.at(i).type == type)
            return i;
    }
    return -1;
}

void ErrorInfoModel::addData(const Row& row)
{
    ZU_LOG_DEBUG << "Data: " << row.type << " text: " << row.title;
    // The first row of a type stays as it is, with its texts and window; a second report changes
    // nothing. For Ldap, which has two possible titles, the one that came first remains.
    if (indexOf(row.type) >= 0)
        return;
    ZU_LOG_DEBUG << "Did not find data. Adding.";
    beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size());
    m_Rows.append(row);
    endInsertRows();
}

void ErrorInfoModel::removeData(int type)
{
    ZU_LOG_DEBUG << "Removing data: " << type;
    const int index = indexOf(type);
    if (index < 0)
        return;
    ZU_LOG_DEBUG << "Found data at " << index;
    beginRemoveRows(QModelIndex(), index, index);
    // The window is taken over before its row disappears and closed only after endRemoveRows, so
    // anything the closing sets off finds list and views in agreement.
    const QPointer<Dialogs::MessageWindow> box = m_Rows.takeAt(index).window;
    endRemoveRows();
    if (box)
        box->close();
}

void ErrorInfoModel::setRow(int type, bool shown)
{
    if (shown)
        addType(type);
    else
        removeData(type);
}

void ErrorInfoModel::clearAllNetworkRelatedData()
{
    // Only these types are cleared when the connection changes; Outlook, EmergencyCalls,
    // ContactListReadOnly, History and CommunicationsLimit rows keep their place.
    for (int type : {ServerInterface, Chat, Calls, NetworkLost, DesktopShare, Ldap}) {
        ZU_LOG_DEBUG << "Clearing: " << type;
        removeData(type);
    }
}

bool ErrorInfoModel::isSessionAvailable(const Vorn::Sessions::SubSession* subSession) const
{
    return m_Rules.isSessionAvailable(subSession);
}

// Brings the session rows in line with what fails now: first the rows that no longer apply go,
// then the missing ones are added. A type that fails before and after keeps its row, and with it
// an open window. While the session is not signed in the rows stay as they are; the constructor's
// stateChange handler calls again once it is.
void ErrorInfoModel::updateSessionStatuses()
{
    if (!m_Session || m_Session->getState() != Vorn::Sessions::SessionManagerBase::SignedIn) {
        ZU_LOG_DEBUG << "Not operating. Returning.";
        return;
    }
    const QList<int> failing = m_Rules.failingTypes(m_NetworkLost);
    // Goes backwards because removeData shortens the list: taking out row 2 of four leaves rows 1
    // and 0, still to be looked at, where they were.
    for (int i = m_Rows.size() - 1; i >= 0; --i) {
        const int type = m_Rows.at(i).type;
        if (!isSessionRow(type) || failing.contains(type))
            continue;
        ZU_LOG_DEBUG << "Did not find. Removing at " << i;
        removeData(type);
    }
    for (int type : failing) {
        // An authentication failure gets the same title here as when its signal arrives, whichever
        // comes first.
        Row row = type == Ldap && m_Rules.ldapRow() == ErrorInfoRules::LdapAuthenticationFailed ? makeLdapFailureRow()
                                                                                                : makeRow(type);
        // A server-interface row without a configured feature has nothing to say.
        if (row.title.isEmpty())
            continue;
        ZU_LOG_DEBUG << "Adding data: " << type << " " << row.title;
        addData(row);
    }
}

void ErrorInfoModel::reconnectionStateChanged(Vorn::Sessions::SessionManagerBase* /*session*/, bool reconnecting)
{
    // Stored first, since every later rebuild hands it to failingTypes. While reconnecting, one
    // NetworkLost row stands in for the single failures cleared here. Afterwards those return only
    // through a later rebuild or a signal of their own.
    m_NetworkLost = reconnecting;
    clearAllNetworkRelatedData();
    setRow(NetworkLost, reconnecting);
}

void ErrorInfoModel::contactsReadOnlyChanged(bool readOnly)
{
    setRow(ContactListReadOnly, readOnly);
}

void ErrorInfoModel::ivqCallLogsReceived()
{
    removeData(History);
}

void ErrorInfoModel::ivqCallLogsRetrievalFailed()
{
    // A rebuild does not remove this row; it stays until ivqCallLogsReceived.
    addType(History);
}

void ErrorInfoModel::ldapQueryAuthenticationFailed()
{
    ZU_LOG_INFO << "Directory search refused its credentials";
    addData(makeLdapFailureRow());
}

ErrorInfoModel::Row ErrorInfoModel::makeLdapFailureRow() const
{
    // Text and preferences offer are those of the ordinary Ldap row; only the title differs.
    Row row = makeRow(Ldap);
    row.title = tr("Corporate Directory (LDAP) Error");
    return row;
}

void ErrorInfoModel::ldapQueryAuthenticationFixed()
{
    ZU_LOG_INFO << "Directory search accepted its credentials";
    removeData(Ldap);
}

void ErrorInfoModel::outlookFeatureChanged()
{
    // Serves both Outlook objects: the answer comes from the rules, not from which of the two sent
    // the signal.
    setRow(Outlook, m_Rules.outlookMissing());
}

// Adds, removes or refreshes the DesktopShare row. A row that stays is rewritten in place, because
// addData would ignore a second row of its type and leave the old texts.
void ErrorInfoModel::webCollabAuthorizationChanged()
{
    const bool failing = m_Rules.desktopShareFailing();
    const int index = indexOf(DesktopShare);
    if (failing && index >= 0) {
        // The kind of failure may have changed, and the row's texts with it.
        buildTexts(m_Rows[index]);
        // The local index hides the method of that name, hence this->.
        emit dataChanged(this->index(index), this->index(index));
        return;
    }
    setRow(DesktopShare, failing);
}

void ErrorInfoModel::allowedToStartNewCommsSessionChanged()
{
    // Works only as a slot: the state is read from the enabler that sent the signal, and a direct
    // call, which has no sender, changes nothing. The limit row shows while the Call action is
    // disabled.
    const auto* enabler = qobject_cast<const Vorn::Actions::Enabler*>(sender());
    if (!enabler)
        return;
    setRow(CommunicationsLimit, !enabler->isActionEnabled(Vorn::Actions::Action::Call));
}

void ErrorInfoModel::openPreferences()
{
    // Reaches the session's controller only through the connection that connectPreferences makes.
    emit preferenceActivated(CredentialsTab);
}

void ErrorInfoModel::showExtendedInfo(int idx)
{
    if (idx < 0 || idx >= m_Rows.size())
        return;
    Row& row = m_Rows[idx];
    // Made on the first request and then used again. If the window has been destroyed since, the
    // pointer is null and a new one is made from the row's present texts.
    if (!row.window) {
        // Both branches must have the same type: joining two buttons gives a flag set, so the
        // single button is converted to one.
        const QDialogButtonBox::StandardButtons buttons = row.offersPreferences
            ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
            : QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok);
        row.window = new Dialogs::MessageWindow(
            nullptr, row.title, row.text, false, InformationIcon, buttons, false, false, false);
        if (row.offersPreferences)
            connectPreferences(row.window);
    }
    row.window->showAndActivate();
}

void ErrorInfoModel::connectPreferences(Dialogs::MessageWindow* box)
{
    // Needed for each new window, while the link from this model to the controller below is made
    // only once. A second link would pass one acceptance on twice.
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, &ErrorInfoModel::openPreferences);
    if (m_PreferencesConnected)
        return;
    Vorn::Controllers::CommsSessionController* controller
        = m_Session ? m_Session->getCommsSessionController() : nullptr;
    if (!controller)
        return;
    // Stays false when there was no controller or the connection failed, so the next window tries
    // again.
    m_PreferencesConnected = bool(ZU_CONNECT(this, &ErrorInfoModel::preferenceActivated, controller,
        &Vorn::Controllers::CommsSessionController::preferenceActivated));
}

bool ErrorInfoModel::event(QEvent* event)
{
    // The rows hold finished strings, so each is built again in the new language and reported for
    // all roles. Rows are neither added nor removed, and the base class still gets the event.
    if (event->type() == QEvent::LanguageChange) {
        for (int i = 0; i < m_Rows.size(); ++i) {
            buildTexts(m_Rows[i]);
            emit dataChanged(index(i), index(i));
        }
    }
    return QAbstractListModel::event(event);
}

} // namespace Models
