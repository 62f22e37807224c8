/*
 * Turns the "calls" section of a fixture account into settings kept by account user, and looks up
 * parties and emergency numbers in them. readAccount() fills a local Account, passes it to the
 * three list readers and stores it at the end, so a section with an error leaves m_Accounts
 * untouched. Lookups by address use the same plain() form as the stored keys, which is why spacing
 * does not matter. An account without the section still gets an entry, with the default emergency
 * numbers.
 */
#include "vorn/sim/calls_settings.h"

#include "vorn/backend/call_record.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace Vorn {
namespace Sim {

namespace {

using Call = Backend::CallRecord;

const QStringList DefaultEmergency = {QStringLiteral("112"), QStringLiteral("911"), QStringLiteral("999")};
const QStringList PartyAnswers
    = {QStringLiteral("busy"), QStringLiteral("never"), QStringLiteral("refuse"), QStringLiteral("accept")};

// Telephone numbers compare without their spacing.
QString plain(const QString& address)
{
    // Drops blanks, parentheses, dots, slashes and hyphens, so "+49 (30) 12-34" becomes
    // "+49301234". The plus sign stays, so "+49" and "0049" forms differ. An address with @ is
    // just trimmed and lowercased, because dots and hyphens are part of it.
    static const QRegularExpression separators(QStringLiteral("[\\s()./-]"));
    QString text = address.trimmed().toLower();
    if (!text.contains(QLatin1Char('@')))
        text.remove(separators);
    return text;
}

// Lets callers set the message and fail in one return statement; error may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// Unknown text counts as audio, so a misspelt "media" in the fixture is no error.
int CallsSettings::callType(const QString& media)
{
    if (media == QLatin1String("video"))
        return Call::VideoCall;
    if (media == QLatin1String("deskphone"))
        return Call::PhoneCall;
    return Call::AudioCall;
}

bool CallsSettings::sameAddress(const QString& a, const QString& b)
{
    return plain(a) == plain(b);
}

bool CallsSettings::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    const QJsonValue section = account.value(QLatin1String("calls"));
    Account settings;
    settings.emergency = DefaultEmergency;
    if (section.isUndefined()) {
        m_Accounts.insert(user, settings);
        return true;
    }
    const QJsonObject object = section.toObject();
    const QJsonValue incoming = object.value(QLatin1String("incoming"));
    // toObject() on a wrong type gives an empty object, so this check can come after it. A "calls"
    // of null is present but no object and fails, unlike a missing key.
    if (!section.isObject() || (!incoming.isUndefined() && !incoming.isArray()))
        return fail(error, QStringLiteral("account %1: \"calls\" is not an object with a list").arg(user));
    // Read only when present, since toInt() would turn a missing key into 0 ms.
    if (object.contains(QLatin1String("answerAfterMs")))
        settings.answerAfterMs = qMax(0, object.value(QLatin1String("answerAfterMs")).toInt());
    // The default in settings stays when the key is missing or not a number; a negative number
    // becomes 0.
    settings.noAnswerMs = qMax(0, object.value(QLatin1String("noAnswerMs")).toInt(settings.noAnswerMs));
    settings.ringMs = qMax(0, object.value(QLatin1String("ringMs")).toInt(settings.ringMs));
    settings.recordMode = object.value(QLatin1String("recordMode")).toInt();
    settings.parkRetrieveCode = object.value(QLatin1String("parkRetrieveCode")).toString();
    settings.pullCode = object.value(QLatin1String("pullCode")).toString();
    // A list in the fixture replaces the defaults instead of adding to them; an empty one leaves
    // no emergency numbers.
    if (object.contains(QLatin1String("emergency")))
        settings.emergency = object.value(QLatin1String("emergency")).toVariant().toStringList();
    settings.classifications = object.value(QLatin1String("classifications")).toVariant().toStringList();
    const QJsonObject callBack = object.value(QLatin1String("callBack")).toObject();
    settings.callBack = callBack.value(QLatin1String("address")).toString().trimmed();
    settings.callBackFrom = callBack.value(QLatin1String("from")).toString().trimmed();
    settings.callBackAfterMs = qMax(0, callBack.value(QLatin1String("afterMs")).toInt(settings.callBackAfterMs));
    if (!settings.callBack.isEmpty() && settings.callBackFrom.isEmpty())
        return fail(error, QStringLiteral("account %1: a \"callBack\" without \"from\"").arg(user));
    if (!readParties(user, object, settings, error) || !readIncoming(user, object, settings, error)
        || !readAddinCalls(user, object, settings, error))
        return false;
    m_Accounts.insert(user, settings);
    return true;
}

bool CallsSettings::readParties(const QString& user, const QJsonObject& section, Account& account, QString* error)
{
    const QJsonValue parties = section.value(QLatin1String("parties"));
    if (!parties.isUndefined() && !parties.isArray())
        return fail(error, QStringLiteral("account %1: \"parties\" is not a list").arg(user));
    for (const QJsonValue& value : parties.toArray()) {
        const QJsonObject entry = value.toObject();
        const QString address = entry.value(QLatin1String("address")).toString().trimmed();
        // -1 marks a missing delay, the same value partyAt() gives an unlisted party.
        Party party {entry.value(QLatin1String("answer")).toString(), entry.value(QLatin1String("afterMs")).toInt(-1)};
        if (address.isEmpty() || !PartyAnswers.contains(party.answer))
            return fail(error, QStringLiteral("account %1: a party needs an \"address\" and an \"answer\"").arg(user));
        // Two spellings of one number share a key, so the later entry wins.
        account.parties.insert(plain(address), party);
    }
    return true;
}

bool CallsSettings::readIncoming(const QString& user, const QJsonObject& section, Account& account, QString* error)
{
    for (const QJsonValue& value : section.value(QLatin1String("incoming")).toArray()) {
        const QJsonObject entry = value.toObject();
        CallRecord record;
        record.address = entry.value(QLatin1String("address")).toString().trimmed();
        if (record.address.isEmpty())
            return fail(error, QStringLiteral("account %1: an incoming call without an \"address\"").arg(user));
        record.type = callType(entry.value(QLatin1String("media")).toString(QStringLiteral("audio")));
        record.displayName = entry.value(QLatin1String("name")).toString();
        record.executive = entry.value(QLatin1String("executive")).toString();
        record.silent = entry.value(QLatin1String("silent")).toBool();
        // incoming and incomingAfterMs run in parallel: the delay of a call sits at the call's own
        // index, so both appends belong together.
        account.incoming.append(record);
        account.incomingAfterMs.append(qMax(0, entry.value(QLatin1String("afterMs")).toInt()));
    }
    return true;
}

bool CallsSettings::readAddinCalls(const QString& user, const QJsonObject& section, Account& account, QString* error)
{
    for (const QJsonValue& value : section.value(QLatin1String("addinCalls")).toArray()) {
        const QJsonObject entry = value.toObject();
        AddinCall call {entry.value(QLatin1String("addin")).toString(),
            entry.value(QLatin1String("address")).toString().trimmed(),
            qMax(0, entry.value(QLatin1String("afterMs")).toInt())};
        if (call.addin.isEmpty() || call.address.isEmpty())
            return fail(error, QStringLiteral("account %1: an add-in call without \"addin\" or \"address\"").arg(user));
        account.addinCalls.append(call);
    }
    return true;
}

CallsSettings::Party CallsSettings::partyAt(const QString& name, const QString& address) const
{
    // An unlisted address, or an unknown account, counts as accepting, with no delay given.
    return m_Accounts.value(name).parties.value(plain(address), Party {QStringLiteral("accept"), -1});
}

bool CallsSettings::isEmergency(const QString& name, const QString& address) const
{
    // Whole numbers are compared: "1-1-2" matches "112", "1123" does not.
    const QString number = plain(address);
    // A named copy, because cbegin() and cend() must come from the same list and value() returns a
    // new object on each call.
    const QStringList numbers = m_Accounts.value(name).emergency;
    return std::any_of(
        numbers.cbegin(), numbers.cend(), [&number](const QString& emergency) { return plain(emergency) == number; });
}

} // namespace Sim
} // namespace Vorn
