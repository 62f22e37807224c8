// The contact list at scale: loading the list, building the main window's grouped and search
// models, one presence change, and each keystroke of the search field, timed in milliseconds.

#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/groups.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/search_groups.h"
#include "vorn/models/selection_handler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using Vorn::Contacts::ContactRecord;
using Vorn::Contacts::Properties;

// Builds a chain of models over one generated contact list and times each stage. The records are
// loaded into the contact store; a grouped proxy reads the store's groups directly, while the
// search path runs from a text filter through a group model into a second proxy, and one selection
// handler stands on top of either. The stages share a timer that each reading restarts, so a
// printed time covers the work since the previous reading.
constexpr int DefaultContacts = 10000;
constexpr int Groups = 20;

// Every value follows from the index, so runs with the same count get the same list. Contact 10,
// for example, is Ada Young10 in Group 10, with presence state 2.
QList<ContactRecord> makeContacts(int count)
{
    static const char* const first[] = {"Ada", "Bert", "Cleo", "Dirk", "Emil", "Fay", "Gus", "Hana", "Ivo", "Jana"};
    static const char* const last[] = {"Lovelace", "Zander", "Young", "Xu", "Weber", "Vance", "Ulm", "Tanaka"};
    QList<ContactRecord> records;
    for (int i = 1; i <= count; ++i) {
        ContactRecord record;
        record.id = i;
        record.properties.insert(Properties::FirstName, QString::fromLatin1(first[i % 10]));
        record.properties.insert(Properties::LastName, QStringLiteral("%1%2").arg(last[i % 8]).arg(i));
        record.properties.insert(Properties::ImAddress, QStringLiteral("user%1@example.net").arg(i));
        record.properties.insert(Properties::WorkPhone, QStringLiteral("+49 (30) %1").arg(100000 + i));
        record.groups = QStringList {QStringLiteral("Group %1").arg(i % Groups)};
        record.favourite = i % 97 == 0;
        record.presenceState = i % 3 == 0 ? 10 : 2;
        records.append(record);
    }
    return records;
}

double elapsed(QElapsedTimer& timer)
{
    const double ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"contacts", "Contacts in the list.", "count", QString::number(DefaultContacts)});
    parser.process(app);
    // Text that is no number gives 0 and becomes 1, so there is at least one record and count / 2
    // below is a valid index.
    const int count = qMax(1, parser.value("contacts").toInt());
    const QList<ContactRecord> records = makeContacts(count);

    QElapsedTimer timer;
    timer.start();
    Vorn::Contacts::Contacts contacts;
    contacts.load(ContactRecord(), records, {});
    std::printf("load %d contacts: %.1f ms\n", count, elapsed(timer));

    Vorn::Models::ContactGroupSortProxy grouped;
    grouped.setSourceModel(contacts.getGroupsModel(1));
    grouped.sort(0);
    Vorn::Models::SearchFilter own(contacts.getModel(3), true);
    own.setFilterCaseSensitivity(Qt::CaseInsensitive);
    Vorn::Models::SearchGroups searchGroups(nullptr);
    searchGroups.addSearchModel(&own);
    Vorn::Models::ContactGroupSortProxy searched;
    searched.setSourceModel(&searchGroups);
    searched.sort(0);
    Vorn::Models::SelectionHandler list(&grouped, 1);
    std::printf("grouped and search models: %.1f ms (%d rows)\n", elapsed(timer), list.rowCount());

    // With 10000 contacts this is index 5000, id 5001, a multiple of three, so its state goes from
    // 10 to 11; a state of 2 would go to 10. Either way the value differs from the loaded one.
    ContactRecord changed = records.at(count / 2);
    changed.presenceState = changed.presenceState == 10 ? 11 : 10;
    contacts.updateContact(changed);
    std::printf("one presence change: %.1f ms\n", elapsed(timer));

    // This switch falls into the first keystroke's time, as the timer last restarted at the
    // presence change.
    list.setSourceModel(&searched);
    const QString typed = QStringLiteral("ada 4");
    for (int length = 1; length <= typed.size(); ++length) {
        own.setSearchText(typed.left(length));
        std::printf(
            "keystroke \"%s\": %.1f ms (%d rows)\n", qPrintable(typed.left(length)), elapsed(timer), list.rowCount());
    }
    return 0;
}
