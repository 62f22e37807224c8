#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Controllers {
namespace Search {

// What a directory search looks for: the term (a trailing "*" matches any ending, every other
// character stands for itself), the fields to look in (a bit set, 0xFFFFFFFF all) and how many
// results at most (0 no limit).
class ContactSearchData
{
public:
    explicit ContactSearchData(
        const QString& term = QString(), quint32 fields = 0xFFFFFFFF, int maxResults = 0, QObject* parent = nullptr);

    QString term() const { return m_Term; }
    quint32 fields() const { return m_Fields; }
    int maxResults() const { return m_MaxResults; }
    // The object the search is made for; not owned, may be null.
    QObject* parent() const { return m_Parent; }

private:
    QString m_Term;
    quint32 m_Fields;
    int m_MaxResults;
    QObject* m_Parent;
};

// One person a directory found. Values the directory holds beyond the named ones are in
// additionalData() under the directory's own names ("mail", "title", "department", "mobile", ...).
class ContactSearchResult
{
public:
    // From a directory record: the named members under their own names ("uri", "displayName",
    // "firstName", "lastName", "hiraganaFirstName", "hiraganaLastName", "jid", "phone", "uid"),
    // every other member as additional data.
    static ContactSearchResult fromRecord(const QVariantMap& record);

    QString uri() const { return m_Uri; }
    QString displayName() const { return m_DisplayName; }
    QString firstName() const { return m_FirstName; }
    QString lastName() const { return m_LastName; }
    QString hiraganafirstName() const { return m_HiraganaFirstName; }
    QString hiraganalastName() const { return m_HiraganaLastName; }
    QString jid() const { return m_Jid; }
    QString phone() const { return m_Phone; }
    QString halcyrauid() const { return m_Uid; }
    const QVariantMap& additionalData() const { return m_Additional; }

private:
    QString m_Uri;
    QString m_DisplayName;
    QString m_FirstName;
    QString m_LastName;
    QString m_HiraganaFirstName;
    QString m_HiraganaLastName;
    QString m_Jid;
    QString m_Phone;
    QString m_Uid;
    QVariantMap m_Additional;
};

} // namespace Search
} // namespace Controllers
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Controllers::Search::ContactSearchResult)
Q_DECLARE_METATYPE(QList<Vorn::Controllers::Search::ContactSearchResult>)
