#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/sim/backend_names.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace Vorn {
namespace Sim {

// What each account's fixture says of its calls (the "calls" member the calls domain documents):
// how parties answer, the call-back and park codes, emergency numbers, classifications and the
// calls that ring in after the first sign-in. The calls domain owns it and asks it by account user.
class CallsSettings
{
public:
    struct Party
    {
        QString answer; // "busy", "never", "refuse", "accept"
        int afterMs = -1; // -1: the account's answerAfterMs
    };
    // An add-in that asks the client for a call (see CallsDomain::requestCallFromAddin).
    struct AddinCall
    {
        QString addin;
        QString address;
        int afterMs = 0;
    };
    struct Account
    {
        int answerAfterMs = -1; // -1: never by itself
        int noAnswerMs = 30000; // a placed call to a party that never answers
        int ringMs = 30000; // a call ringing in that nobody answers
        QHash<QString, Party> parties; // by plain address
        QString callBack;
        QString callBackFrom;
        int callBackAfterMs = 4000;
        int recordMode = 0;
        QString parkRetrieveCode;
        QString pullCode;
        QStringList emergency;
        QStringList classifications;
        QList<CallRecord> incoming;
        QList<int> incomingAfterMs;
        QList<AddinCall> addinCalls;
    };

    // Reads the account's "calls" member; false with the reason in error when broken, and the
    // account then keeps no settings.
    bool readAccount(const QString& user, const QJsonObject& account, QString* error);
    // An account user's settings; the defaults of none for an unknown one.
    Account of(const QString& name) const { return m_Accounts.value(name); }
    // How the party at the address answers a call the user places (accept, the account's way, when
    // the fixture does not say).
    Party partyAt(const QString& name, const QString& address) const;
    bool isEmergency(const QString& name, const QString& address) const;

    // The call type of a fixture's or request's media ("audio", "video", "deskphone").
    static int callType(const QString& media);
    // Whether two addresses are the same, telephone numbers compared without their spacing.
    static bool sameAddress(const QString& a, const QString& b);

private:
    static bool readParties(const QString& user, const QJsonObject& section, Account& account, QString* error);
    static bool readIncoming(const QString& user, const QJsonObject& section, Account& account, QString* error);
    static bool readAddinCalls(const QString& user, const QJsonObject& section, Account& account, QString* error);

    QHash<QString, Account> m_Accounts; // by account user
};

} // namespace Sim
} // namespace Vorn
