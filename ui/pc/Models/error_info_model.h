#pragma once

#include "Models/error_info_rules.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>

namespace Dialogs {
class MessageWindow;
}
namespace Vorn {
namespace Actions {
class WebcollabEnabler;
}
namespace Sessions {
class SessionManagerBase;
class SubSession;
} // namespace Sessions
} // namespace Vorn

namespace Models {

// The error banner's rows: one per service that fails now, each with a short title (display role)
// and an explanation (status-tip role) that "More" opens in a message box. The session's rows are
// rebuilt on every sub-session change; the others come and go with their own events and stay
// while their condition holds.
//
// "More" opens one non-modal box per row; a credentials row leads to the Preferences through the
// communications-session controller's preferenceActivated().
class ErrorInfoModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Type {
        NetworkLost = 0,
        Calls = 1,
        Chat = 2,
        ServerInterface = 3,
        History = 4,
        DesktopShare = 7,
        Ldap = 8,
        Outlook = 9,
        EmergencyCalls = 10,
        ContactListReadOnly = 11,
        CommunicationsLimit = 12,
    };
    Q_ENUM(Type)

    // The tab of the Preferences where credentials are entered.
    static const int CredentialsTab = 3;

    // webcollab may be null.
    ErrorInfoModel(Vorn::Sessions::SessionManagerBase* session, Vorn::Actions::WebcollabEnabler* webcollab,
        QObject* parent = nullptr);
    ~ErrorInfoModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row types from the top, for tests and logs.
    QList<int> types() const;
    // The open explanation box of a row; null when none is open.
    Dialogs::MessageWindow* extendedInfoBox(int row) const;

    bool event(QEvent* event) override;

signals:
    // The user asked for the Preferences at that tab.
    void preferenceActivated(int tab);

public slots:
    // The banner's "More": the row's explanation, one box per row.
    void showExtendedInfo(int idx);
    // The sender, an enabler, says whether a call (action 4) may start; rows show when not.
    void allowedToStartNewCommsSessionChanged();
    bool isSessionAvailable(const Vorn::Sessions::SubSession* subSession) const;
    void updateSessionStatuses();
    void reconnectionStateChanged(Vorn::Sessions::SessionManagerBase* session, bool reconnecting);
    void contactsReadOnlyChanged(bool readOnly);
    // The call logs arrived, or could not be fetched: the history row goes, or comes and stays.
    void ivqCallLogsReceived();
    void ivqCallLogsRetrievalFailed();
    void ldapQueryAuthenticationFailed();
    void ldapQueryAuthenticationFixed();
    void outlookFeatureChanged();
    void webCollabAuthorizationChanged();
    void openPreferences();

private:
    struct Row
    {
        int type = 0;
        QString title;
        QString text;
        QPointer<Dialogs::MessageWindow> window;
        bool offersPreferences = false;
    };

    Row makeRow(int type) const;
    // The row of credentials the corporate directory refused.
    Row makeLdapFailureRow() const;
    // Fills title, text and offersPreferences from the type and the state of now.
    void buildTexts(Row& row) const;
    int indexOf(int type) const;
    void addData(const Row& row);
    void addType(int type) { addData(makeRow(type)); }
    void removeData(int type);
    void setRow(int type, bool shown);
    void clearAllNetworkRelatedData();
    void connectPreferences(Dialogs::MessageWindow* box);

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QPointer<Vorn::Actions::WebcollabEnabler> m_Webcollab;
    ErrorInfoRules m_Rules;
    bool m_NetworkLost = false;
    bool m_PreferencesConnected = false;
    QList<Row> m_Rows;
};

} // namespace Models
