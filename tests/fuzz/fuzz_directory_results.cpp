// Directory results into the search's contacts, from both directories: the corporate one's LDAP
// entries (attribute names in any case, values of any bytes, attributes missing or repeated) and
// the service's record maps (members of any type), and the service's synchronisation answer
// applied to a contact. Every field is the input's text as it is, never interpreted, and a
// contact shows the name its entry gives.
#include "Utils/search/search_sources.h"
#include "fuzz_support.h"
#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts_impl.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/search/ivq_directory_search.h"
#include "vorn/ldap/entry.h"

#include <QEvent>

#include <fuzzer/FuzzedDataProvider.h>

using Utils::Search::SearchManager;
using Vorn::Contacts::IContact;
using Vorn::Contacts::Properties;
using Vorn::Controllers::Search::ContactSearch;
using Vorn::Controllers::Search::ContactSearchResult;
using LdapAttribute = Vorn::Ldap::Attribute;

namespace {

// Names the readers know, in the letter cases servers use, so that most attributes and members
// count; the fuzzer's own names stand for everything else.
const char* const AttributeNames[]
    = {"cn", "CN", "givenName", "sn", "SN", "telephoneNumber", "uid", "mail", "title", "ou", "departmentNumber", "l",
        "st", "postalCode", "street", "c", "mobile", "homePhone", "pager", "labeledURI", "jpegPhoto", "objectClass"};
const char* const RecordNames[] = {"uri", "displayName", "firstName", "lastName", "hiraganaFirstName",
    "hiraganaLastName", "jid", "phone", "uid", "mail", "emailAddress", "title", "department", "location", "extension",
    "addressLine1", "addressLine2", "city", "l", "zip", "postalcode", "mobile", "bridgeId", "roomId", "web"};

// Up to most bytes of any value, fewer when the input runs short. The length is passed on
// explicitly, so a zero byte in the middle stays part of the text instead of ending it.
QByteArray someBytes(FuzzedDataProvider& input, size_t most)
{
    const std::string text = input.ConsumeRandomLengthString(most);
    return QByteArray(text.data(), int(text.size()));
}

// Either raw bytes, possibly none at all, or an entry of the table. The count must be at least 1:
// it is unsigned, and 0 - 1 would wrap to a huge upper bound. Once the input is used up,
// ConsumeBool gives false and the range its minimum, so the first name of the table comes back.
QByteArray someName(FuzzedDataProvider& input, const char* const* names, size_t count)
{
    if (input.ConsumeBool())
        return someBytes(input, 24);
    return names[input.ConsumeIntegralInRange<size_t>(0, count - 1)];
}

// Repeated names stay separate attributes in the order drawn, and one without values is kept too.
// Both matter to firstValue, which has to pass over an empty attribute and find a later one of the
// same name.
QList<LdapAttribute> ldapEntry(FuzzedDataProvider& input)
{
    QList<LdapAttribute> attributes;
    const int count = input.ConsumeIntegralInRange(0, 10);
    for (int i = 0; i < count; ++i) {
        LdapAttribute attribute {someName(input, AttributeNames, std::size(AttributeNames)), {}};
        const int values = input.ConsumeIntegralInRange(0, 3);
        for (int v = 0; v < values; ++v)
            attribute.values.append(someBytes(input, 300));
        attributes.append(attribute);
    }
    return attributes;
}

// Bytes that are not valid UTF-8 become replacement characters here, before the text enters a
// record, so the later comparisons see the same text on both sides.
QString someText(FuzzedDataProvider& input)
{
    const QByteArray bytes = someBytes(input, 300);
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QVariant someValue(FuzzedDataProvider& input, int depth = 0)
{
    // The depth bounds the recursion: lists and maps (5 and 6) can be drawn at depths 0 and 1,
    // while at depth 2 the range ends at 4, which falls to the default and gives text. A list
    // within a list is thus the deepest nesting. An exhausted input draws 0, an invalid QVariant.
    switch (input.ConsumeIntegralInRange(0, depth > 1 ? 4 : 6)) {
    case 0:
        return QVariant();
    case 1:
        return input.ConsumeIntegral<int>();
    case 2:
        return input.ConsumeBool();
    case 3:
        return input.ConsumeFloatingPoint<double>();
    case 5:
        // Braced initialisers are evaluated left to right, so the two values take their bytes in a
        // fixed order and the same input builds the same list on every run.
        return QVariantList {someValue(input, depth + 1), someValue(input, depth + 1)};
    case 6:
        return QVariantMap {{QString::fromUtf8(someBytes(input, 12)), someValue(input, depth + 1)}};
    default:
        return someText(input);
    }
}

// Unlike ldapEntry, a repeated name replaces the earlier value, so the record may hold fewer
// members than were drawn, and the checks see the last one.
QVariantMap serviceRecord(FuzzedDataProvider& input)
{
    QVariantMap record;
    const int count = input.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = someName(input, RecordNames, std::size(RecordNames));
        record.insert(QString::fromUtf8(name.constData(), name.size()),
            input.ConsumeBool() ? QVariant(someText(input)) : someValue(input));
    }
    return record;
}

// What an entry says of a member: the first value of the first attribute of that name with one.
QString firstValue(const QList<LdapAttribute>& attributes, const QByteArray& name)
{
    for (const LdapAttribute& attribute : attributes) {
        // Just the attribute's side is lowered, so callers pass the name in lower case, as
        // "givenname". With CN holding no values followed by cn holding "Ada", the answer is
        // "Ada"; a first value that is itself empty still counts and ends the search.
        if (attribute.name.toLower() == name && !attribute.values.isEmpty())
            return QString::fromUtf8(attribute.values.first().constData(), attribute.values.first().size());
    }
    // A null string compares equal to an empty one, so a missing attribute matches a result that
    // gives either.
    return QString();
}

// Compares the result with the raw attributes rather than with the record made from them, so that
// a mistake in either conversion shows.
void checkLdapResult(const QList<LdapAttribute>& entry, const ContactSearchResult& result)
{
    const QString detail = result.displayName();
    FUZZ_CHECK(result.displayName() == firstValue(entry, "cn"), detail);
    FUZZ_CHECK(result.firstName() == firstValue(entry, "givenname"), detail);
    FUZZ_CHECK(result.lastName() == firstValue(entry, "sn"), detail);
    FUZZ_CHECK(result.phone() == firstValue(entry, "telephonenumber"), detail);
    FUZZ_CHECK(result.halcyrauid() == firstValue(entry, "uid"), detail);
    FUZZ_CHECK(result.additionalData().value(QStringLiteral("mail")).toString() == firstValue(entry, "mail"), detail);
    // The raw names can happen to spell uri or jid; even then an LDAP entry must leave both empty.
    FUZZ_CHECK(result.uri().isEmpty() && result.jid().isEmpty(), detail);
    // Only the members an attribute names, each from the entry.
    static const QStringList additional {"mail", "title", "department", "l", "st", "postalcode", "streetaddress",
        "country", "mobile", "homephone", "pager", "web"};
    // The comparison is case-sensitive: "postalcode" passes, while the attribute's own spelling
    // "postalCode" would fail.
    for (auto it = result.additionalData().cbegin(); it != result.additionalData().cend(); ++it)
        FUZZ_CHECK(additional.contains(it.key()), it.key());
}

void checkServiceResult(const QVariantMap& record, const ContactSearchResult& result)
{
    // Names are looked up exactly, case included. The conversion to text sets what is expected of
    // odd types: the number 5 reads "5", true reads "true", and a list, a map or a missing member
    // reads as empty.
    const auto member = [&record](const char* name) { return record.value(QLatin1String(name)).toString(); };
    const QString detail = result.displayName();
    FUZZ_CHECK(result.uri() == member("uri"), detail);
    FUZZ_CHECK(result.displayName() == member("displayName"), detail);
    FUZZ_CHECK(result.firstName() == member("firstName"), detail);
    FUZZ_CHECK(result.lastName() == member("lastName"), detail);
    FUZZ_CHECK(result.jid() == member("jid"), detail);
    FUZZ_CHECK(result.phone() == member("phone"), detail);
    FUZZ_CHECK(result.halcyrauid() == member("uid"), detail);
    // The rest is kept under the directory's own names, as it came.
    for (auto it = result.additionalData().cbegin(); it != result.additionalData().cend(); ++it)
        FUZZ_CHECK(record.contains(it.key()) && record.value(it.key()) == it.value(), it.key());
}

// A property the contact does not hold reads as empty text, so an empty member of the result
// matches whether the contact stored it or left it out.
QString property(const IContact* contact, int key)
{
    return contact->getProperties().value(key).toString();
}

void checkContact(const ContactSearchResult& result, const IContact* contact, int kind)
{
    const QString detail = result.displayName();
    FUZZ_CHECK(property(contact, Properties::FirstName) == result.firstName(), detail);
    FUZZ_CHECK(property(contact, Properties::LastName) == result.lastName(), detail);
    FUZZ_CHECK(property(contact, Properties::WorkPhone) == result.phone(), detail);
    // The contact keeps its address in lower case, whereas the result keeps the letters as they
    // came; the other members are compared unchanged.
    FUZZ_CHECK(property(contact, Properties::ImAddress) == result.jid().toLower(), detail);
    FUZZ_CHECK(property(contact, Properties::Uri) == result.uri(), detail);
    const QString mail = result.additionalData().value(QStringLiteral("mail")).toString();
    // Without a mail in the result, nothing is asked of the contact's Email.
    if (!mail.isEmpty())
        FUZZ_CHECK(property(contact, Properties::Email) == mail, detail);
    // A name of the entry's own is the one shown, as it is; the whole directory's composed one
    // is left to the contact.
    const QString composed = QStringLiteral("%1 %2").arg(result.firstName(), result.lastName());
    // For "Ada" and "Byrne" the composed name is "Ada Byrne"; a whole-directory result showing
    // just that skips the two checks below. Both names are filled in at once, so a first name
    // containing "%2" is not expanded again.
    if (kind == ContactSearch::FullDirectory && result.displayName() == composed)
        return;
    FUZZ_CHECK(property(contact, Properties::DisplayName) == result.displayName(), detail);
    // The property keeps surrounding spaces and the shown name drops them: "  Ada " is stored as
    // it is and shown as "Ada". For a name of nothing but spaces, what is shown instead is left
    // open.
    if (!result.displayName().trimmed().isEmpty())
        FUZZ_CHECK(contact->getUiName() == result.displayName().trimmed(), detail);
}

// The results as the search field's source takes them in, each checked against its contact.
void intoContacts(const QList<ContactSearchResult>& results, bool wholeDirectory)
{
    ContactSearch* controller = wholeDirectory ? new Vorn::Controllers::Search::IvqContactFullSearch(nullptr, nullptr)
                                               : new Vorn::Controllers::Search::IvqDirectorySearch(nullptr, nullptr);
    {
        // The inner block ends the source, and with it the use of its contacts, before the
        // controller it was given is deleted.
        SearchManager::SearchIvq source(controller, nullptr, nullptr, 1);
        source.handleResults(results, QStringLiteral("a*"));
        const QList<IContact*>& contacts = source.contacts()->contacts();
        // Results and contacts are paired by position, so the counts must agree before the loop
        // indexes both lists. Identical or wholly empty results each need a contact of their own.
        FUZZ_CHECK(contacts.size() == results.size(), QString::number(contacts.size()));
        for (int i = 0; i < results.size(); ++i)
            checkContact(results.at(i), contacts.at(i), controller->searchKind());
    }
    delete controller;
    // The store's contacts go once the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The service's synchronisation answer: its properties, keyed by number as text, applied.
void syncAnswer(FuzzedDataProvider& input)
{
    QVariantMap answer;
    const int count = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        // Numbers from -2 to 60 take in negative keys as well, and the free text covers keys that
        // are no number at all.
        const QString key
            = input.ConsumeBool() ? QString::number(input.ConsumeIntegralInRange(-2, 60)) : someText(input);
        answer.insert(key, input.ConsumeBool() ? QVariant(someText(input)) : someValue(input));
    }
    Vorn::Contacts::ContactsImpl store(nullptr);
    // Declared after the store, so the contact is destroyed before it.
    std::unique_ptr<IContact> contact(store.createContact(-1));
    // The converted map, not the answer, is what the contact is measured against from here on.
    const QMap<int, QVariant> properties = Vorn::Contacts::propertiesFromVariantMap(answer);
    contact->applyProperties(properties, QString(), false);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QString text = it.value().toString();
        // An empty value must leave no property behind. Lists and maps have no text form, so they
        // fall under this branch as well.
        if (it.value().isNull() || text.isEmpty())
            FUZZ_CHECK(!contact->getProperties().contains(it.key()), QString::number(it.key()));
        else
            FUZZ_CHECK(contact->getProperties().value(it.key()) == it.value(), text);
    }
    // The other direction: a fresh contact has nothing of its own, so any key not in the applied
    // map is an error.
    for (auto it = contact->getProperties().cbegin(); it != contact->getProperties().cend(); ++it)
        FUZZ_CHECK(properties.contains(it.key()), QString::number(it.key()));
}

} // namespace

// libFuzzer calls this once, before the first input. The application object has to exist by then,
// since intoContacts delivers deferred deletions through it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    FuzzSupport::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // 0 takes LDAP entries, 1 and 2 take service records, with 2 going through the whole-directory
    // search, and 3 takes the synchronisation answer, which makes no search results.
    const int source = input.ConsumeIntegralInRange(0, 3);
    if (source == 3) {
        syncAnswer(input);
        return 0;
    }
    QList<ContactSearchResult> results;
    const int count = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        if (source == 0) {
            const QList<LdapAttribute> entry = ldapEntry(input);
            results.append(ContactSearchResult::fromRecord(Vorn::Ldap::entryRecord(entry)));
            checkLdapResult(entry, results.last());
        } else {
            const QVariantMap record = serviceRecord(input);
            results.append(ContactSearchResult::fromRecord(record));
            checkServiceResult(record, results.last());
        }
    }
    // Handed over together after each was checked alone, so that one batch can mix full, empty and
    // repeated results; an empty list is passed on too.
    intoContacts(results, source == 2);
    return 0;
}
