/*
 * Holds a list of people for each account and searches it. The list comes from the fixture, as
 * written-out entries followed by generated ones, or from a test through setEntries. Whether
 * m_Users has a key for the account decides whether the user has a directory at all: fillSignIn
 * reports that, and handle refuses a search without it. Records stay plain variant maps, so
 * members that the search does not know still reach the client.
 */
#include "vorn/sim/directory_domain.h"

#include "vorn/backend/sign_in_result.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Vorn {
namespace Sim {

namespace {

const QString Section = QStringLiteral("directory");

// The texts of a JSON list; a missing member or one that is not a list gives an empty list, which
// generate() relies on for its optional members.
QStringList texts(const QJsonValue& value)
{
    QStringList result;
    for (const QJsonValue& item : value.toArray())
        result << item.toString();
    return result;
}

// The texts a term is compared with, in lower case.
QStringList searchedTexts(const QVariantMap& entry)
{
    QStringList result;
    for (const char* name : {"displayName", "firstName", "lastName", "jid", "mail", "phone", "extension"}) {
        const QString value = entry.value(QLatin1String(name)).toString().toLower();
        if (!value.isEmpty())
            result << value;
    }
    // The later words of the display name count on their own, so "love*" finds "Ada Lovelace" even
    // in a record without a lastName.
    const QStringList words = entry.value(QStringLiteral("displayName")).toString().toLower().split(QLatin1Char(' '));
    for (int i = 1; i < words.size(); ++i)
        result << words.at(i);
    return result;
}

// The term must be in lower case already, as the candidates are; find() sees to that. Text in the
// middle of a word does not match.
bool matches(const QVariantMap& entry, const QString& term, bool prefix)
{
    const QStringList candidates = searchedTexts(entry);
    return std::any_of(candidates.cbegin(), candidates.cend(),
        [&](const QString& text) { return prefix ? text.startsWith(term) : text == term; });
}

} // namespace

DirectoryDomain::DirectoryDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> DirectoryDomain::kinds() const
{
    return {Request::SearchDirectory};
}

bool DirectoryDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    // Without the member no key is stored, which means no directory. An empty object does store a
    // key, with an empty list: a directory in which nobody is found.
    if (!account.contains(Section))
        return true;
    const QJsonValue section = account.value(Section);
    if (!section.isObject()) {
        *error = QStringLiteral("account %1, %2: not an object").arg(user, Section);
        return false;
    }
    QList<QVariantMap> entries;
    for (const QJsonValue& entry : section.toObject().value(QStringLiteral("entries")).toArray()) {
        if (!entry.isObject()) {
            *error = QStringLiteral("account %1, %2: an entry is not an object").arg(user, Section);
            return false;
        }
        entries << entry.toObject().toVariantMap();
    }
    // Generated people follow the listed ones, and a search answers in this order. Without
    // "generate" the recipe is empty, its count is 0 and nothing is added.
    entries << generate(section.toObject().value(QStringLiteral("generate")).toObject());
    m_Users.insert(user, entries);
    return true;
}

QList<QVariantMap> DirectoryDomain::generate(const QJsonObject& recipe)
{
    const int count = recipe.value(QStringLiteral("count")).toInt();
    const QStringList firstNames = texts(recipe.value(QStringLiteral("firstNames")));
    const QStringList lastNames = texts(recipe.value(QStringLiteral("lastNames")));
    // Also keeps the divisions and remainders below from dividing by zero.
    if (count <= 0 || firstNames.isEmpty() || lastNames.isEmpty())
        return {};
    const QStringList departments = texts(recipe.value(QStringLiteral("departments")));
    const QStringList titles = texts(recipe.value(QStringLiteral("titles")));
    const QString domain = recipe.value(QStringLiteral("mailDomain")).toString(QStringLiteral("zarn.example"));
    const int firstExtension = recipe.value(QStringLiteral("firstExtension")).toInt(1000);
    const int names = firstNames.size() * lastNames.size();

    QList<QVariantMap> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString first = firstNames.at(i % firstNames.size());
        // The first name changes with each person, the last name after a full round of first
        // names. With 2 first and 3 last names, persons 0 to 5 get the pairs 0/0, 1/0, 0/1, 1/1,
        // 0/2 and 1/2.
        QString last = lastNames.at((i / firstNames.size()) % lastNames.size());
        // All pairs are used up, so the last name gets a number: with 6 pairs, persons 6 to 11 get
        // " 2" and person 12 starts " 3".
        if (i >= names)
            last += QStringLiteral(" %1").arg(i / names + 1);
        const QString address
            = QStringLiteral("%1.%2@%3").arg(first, last, domain).toLower().replace(QLatin1Char(' '), QLatin1Char('.'));
        const QString extension = QString::number(firstExtension + i);
        QVariantMap entry {
            {QStringLiteral("displayName"), QStringLiteral("%1 %2").arg(first, last)},
            {QStringLiteral("firstName"), first},
            {QStringLiteral("lastName"), last},
            {QStringLiteral("jid"), address},
            {QStringLiteral("mail"), address},
            {QStringLiteral("phone"), QStringLiteral("+49 30 555 %1").arg(extension)},
            {QStringLiteral("extension"), extension},
        };
        if (!departments.isEmpty())
            entry.insert(QStringLiteral("department"), departments.at(i % departments.size()));
        if (!titles.isEmpty())
            entry.insert(QStringLiteral("title"), titles.at(i % titles.size()));
        entries << entry;
    }
    return entries;
}

QVariantList DirectoryDomain::find(const QList<QVariantMap>& entries, const QString& term, int max)
{
    QString wanted = term.toLower();
    // Must be decided before the star is cut off: "Ad*" becomes the prefix "ad", while "Ad" has to
    // equal a whole text.
    const bool prefix = wanted.endsWith(QLatin1Char('*')) || wanted.isEmpty();
    if (wanted.endsWith(QLatin1Char('*')))
        wanted.chop(1);
    QVariantList found;
    for (const QVariantMap& entry : entries) {
        // The empty prefix takes each record without asking matches(), which would pass over one
        // that has no searchable text.
        if ((prefix && wanted.isEmpty()) || matches(entry, wanted, prefix))
            found << entry;
        // A missing max reads as 0 and sets no limit.
        if (max > 0 && found.size() >= max)
            break;
    }
    return found;
}

Domain::Answer DirectoryDomain::handle(const QString& user, const Request& request)
{
    if (!kinds().contains(request.kind))
        return Domain::handle(user, request);
    const auto entries = m_Users.constFind(accountUser(user));
    if (entries == m_Users.cend())
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no directory"))};
    return {find(*entries, request.payload.value(QStringLiteral("term")).toString(),
                request.payload.value(QStringLiteral("max")).toInt()),
        RequestError()};
}

void DirectoryDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    result.directory = m_Users.contains(accountUser(user));
}

void DirectoryDomain::setEntries(const QString& user, const QList<QVariantMap>& entries)
{
    m_Users.insert(accountUser(user), entries);
}

QList<QVariantMap> DirectoryDomain::entries(const QString& user) const
{
    // Gives an empty list both for an empty directory and for none; fillSignIn() tells the two
    // apart.
    return m_Users.value(accountUser(user));
}

} // namespace Sim
} // namespace Vorn
