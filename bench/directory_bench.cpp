// The directory search at scale: a service directory of 50,000 people, the whole directory fetched
// for the directory pane, and each keystroke of the search field from the edit to its results in
// the list, timed in milliseconds. The pause before searching is set to 0 so that only the work
// counts; the configured pause comes on top of it.

#include "Utils/search/search_manager.h"
#include "Utils/search/search_sources.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts_impl.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/search_groups.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/service.h"
#include "zu/bytes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int DefaultEntries = 50000;
const QString User = QStringLiteral("bench@zarn.example");
const QString Password = QStringLiteral("bench");

QByteArray fixture(int count)
{
    const QJsonObject generate {{"count", count},
        {"firstNames",
            QJsonArray {"Aino", "Bruno", "Chiara", "Dmitri", "Elif", "Farid", "Greta", "Hiro", "Ines", "Jonas", "Kaia",
                "Luca", "Maren", "Nils", "Olga", "Pavel", "Quinn", "Rosa"}},
        {"lastNames",
            QJsonArray {"Aalto", "Berger", "Costa", "Dahl", "Eriksen", "Fischer", "Garcia", "Hansen", "Ivanova",
                "Jensen", "Kowalski", "Larsen", "Moreau", "Nowak", "Olsen", "Petrov"}},
        {"departments", QJsonArray {"Sales", "Support", "Engineering"}}};
    const QJsonObject account {
        {"user", User}, {"password", Password}, {"directory", QJsonObject {{"generate", generate}}}};
    return QJsonDocument(QJsonObject {{"format", 1}, {"accounts", QJsonArray {account}}}).toJson();
}

double elapsed(QElapsedTimer& timer)
{
    const double ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return ms;
}

// Runs the event loop until the model has changed its rows, at most 60 s.
void waitForRows(QAbstractItemModel* model)
{
    QEventLoop loop;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &loop, &QEventLoop::quit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &loop, &QEventLoop::quit);
    QObject::connect(model, &QAbstractItemModel::modelReset, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Each line as it is measured, also into a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"entries", "People in the directory.", "count", QString::number(DefaultEntries)});
    parser.process(app);
    const int count = qMax(1, parser.value("entries").toInt());

    QElapsedTimer timer;
    timer.start();
    Vorn::Sim::Service service;
    QString error;
    if (!service.loadJson(fixture(count), &error)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("service with %d people: %.1f ms\n", count, elapsed(timer));

    const QByteArray xml("<configuration name=\"B\"><value id=\"184\">0</value><value id=\"185\">1</value>"
                         "<value id=\"151\">true</value></configuration>");
    const Vorn::Configuration::Config config(Zu::Bytes::Copy(xml.constData(), size_t(xml.size())), QString());
    Vorn::Utils::Credentials::CredentialsData login;
    login.setUsername(User);
    login.setPassword(Password);
    Vorn::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(Vorn::Utils::Credentials::IVQ, login);
    Vorn::Sessions::SessionManager session(
        &service, credentials, &config, QString(), nullptr, Vorn::Sessions::SessionManager::Options(), nullptr);
    QEventLoop opened;
    QObject::connect(&session, &Vorn::Sessions::SessionManager::opened, &opened, &QEventLoop::quit);
    QTimer::singleShot(30000, &opened, &QEventLoop::quit);
    session.start();
    opened.exec();
    if (session.getState() != Vorn::Sessions::SessionManagerBase::SignedIn) {
        std::fprintf(stderr, "not signed in\n");
        return 1;
    }
    std::printf("signed in: %.1f ms\n", elapsed(timer));

    Vorn::Models::SearchGroups groups(&config);
    Vorn::Models::ContactGroupSortProxy shown;
    shown.setSourceModel(&groups);
    shown.sort(0);
    Utils::Search::SearchManager manager(&groups, &session, nullptr, nullptr);

    QAbstractItemModel* directory = manager.createEnterpriseSource();
    if (!directory) {
        std::fprintf(stderr, "no directory\n");
        return 1;
    }
    Vorn::Models::ContactGroupSortProxy directoryShown;
    directoryShown.setSourceModel(directory);
    directoryShown.sort(0);
    waitForRows(directory);
    std::printf("whole directory fetched and listed: %.1f ms (%d people)\n", elapsed(timer), directory->rowCount());

    const QString typed = QStringLiteral("chiara c");
    for (int length = 1; length <= typed.size(); ++length) {
        manager.search(typed.left(length));
        // A group of more than ten results shows closed, as its header and count: its store's
        // change is the moment they are shown.
        waitForRows(manager.source(Utils::Search::SearchManager::IvqSearch)->contacts()->getModel(3));
        // The results arrive as one change; let the rest of that turn settle.
        QCoreApplication::processEvents();
        const auto* source = manager.source(Utils::Search::SearchManager::IvqSearch);
        std::printf("keystroke \"%s\" to results shown: %.1f ms (%d results, %d rows listed)\n",
            qPrintable(typed.left(length)), elapsed(timer), source ? int(source->contacts()->contacts().size()) : 0,
            shown.rowCount());
    }
    return 0;
}
