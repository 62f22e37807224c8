// The main window's contacts as a user meets them: signed in to the simulated service in the
// program's own application object, it lists the account's contacts, follows presence changes the
// service sends, filters as the user types, and sends the default action and the bottom bar's
// buttons to what is selected or typed. The window's keys, menus, dial pad and profile photos are
// tst_main_window_controls_scene's.
#include "Providers/default_call_action_provider.h"
#include "isolated_application_main.h"
#include "main_window_scene_fixture.h"
#include "vorn/contacts/icontact.h"
#include "vorn/presence/presence_data.h"

#include <QMenu>
#include <QRegularExpression>

using ApplicationSteps::app;
using Vorn::Actions::Action;

class TestMainWindowScene : public MainWindowSceneFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    // One sign-in serves the cases, which leave the session as they found it; a sign-in and the
    // main window's scene cost seconds under the sanitizer. A case that fails signs out, so that
    // the next starts on a fresh session.
    void init() { m_Window ? backToTheContacts() : signIn(); }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            signOut();
    }
    void cleanupTestCase() { signOut(); }

    void listsTheServiceContactsAndFollowsPresence();
    void typedTextFiltersAndEnterActsOnTheMatchOrTheTypedAddress_data();
    void typedTextFiltersAndEnterActsOnTheMatchOrTheTypedAddress();
    void typedTextIsMarkedWhereItShows_data();
    void typedTextIsMarkedWhereItShows();
    void selectionDrivesTheButtonsAndTheDefaultAction();

private:
    // Where a fresh sign-in starts: the contacts, the search field focused, nothing typed or selected.
    void backToTheContacts();
};

void TestMainWindowScene::backToTheContacts()
{
    m_Triggered.clear();
    m_Window->setActiveView(QStringLiteral("contactsView"));
    // An emptied search also clears the contacts' selection.
    m_Scene->setProperty(QStringLiteral("searchInput"), "text", QString());
    m_Window->searchTextChanged(QString());
    m_Scene->focus(QStringLiteral("searchInput"));
    QVERIFY(!m_Window->searching());
    QTRY_COMPARE(shownNames().size(), 4);
    QCOMPARE(buttonIds(), QList<int>());
}

void TestMainWindowScene::listsTheServiceContactsAndFollowsPresence()
{
    QCOMPARE(m_Window->currentView(), QStringLiteral("contactsView"));
    QCOMPARE(shownNames(), (QStringList {"Ada Lovelace", "Bert Zander", "Cleo Young", "Dirk Xu"}));
    QCOMPARE(SceneItems::named(row(1), QStringLiteral("contactLocation"))->property("text").toString(),
        QStringLiteral("Berlin"));
    QCOMPARE(SceneItems::named(row(1), QStringLiteral("presenceIcon"))->property("source").toUrl(),
        QUrl(QStringLiteral("qrc:/presence/presence_present_small.png")));

    // The service says Bert is in a meeting: his row shows it, the status as plain text.
    QVERIFY(
        m_Service.setPresence(user(), 2, Vorn::Presence::PresenceData::Meeting, QStringLiteral("Planning <b>Q3</b>")));
    QQuickItem* bert = row(2);
    QTRY_COMPARE(SceneItems::named(bert, QStringLiteral("presenceIcon"))->property("source").toUrl(),
        QUrl(QStringLiteral("qrc:/presence/presence_inmeeting_small.png")));
    QQuickItem* status = SceneItems::named(bert, QStringLiteral("contactStatus"));
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("Planning <b>Q3</b>"));
    QCOMPARE(status->property("textFormat").toInt(), int(Qt::PlainText));
}

void TestMainWindowScene::typedTextFiltersAndEnterActsOnTheMatchOrTheTypedAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("dialled");
    // Whether Enter acts on the one contact shown rather than on the typed address.
    QTest::addColumn<bool>("match");
    QTest::newRow("a number with brackets")
        << "+49 (30)" << QStringList {"Ada Lovelace", "Cleo Young"} << "+4930" << false;
    // A name is no address: the one match shown is what Enter calls.
    QTest::newRow("a name") << "zand" << QStringList {"Bert Zander"} << "+1 555 0102" << true;
    QTest::newRow("nobody") << "sip:eve@example.org" << QStringList {} << "sip:eve@example.org" << false;
}

void TestMainWindowScene::typedTextFiltersAndEnterActsOnTheMatchOrTheTypedAddress()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, dialled);
    QFETCH(bool, match);

    m_Scene->focus(QStringLiteral("searchInput"));
    m_Scene->type(text);
    QVERIFY(m_Window->searching());
    QTRY_COMPARE(shownNames(), names);
    // A row found by its number shows that number with the typed part marked.
    if (names.contains(QStringLiteral("Ada Lovelace"))) {
        QQuickItem* name = SceneItems::named(row(1), QStringLiteral("contactName"));
        QCOMPARE(name->property("textFormat").toInt(), int(Qt::RichText));
        QVERIFY2(name->property("text").toString().contains(QStringLiteral("\">+49 (30)</span> 5550-101)")),
            qPrintable(name->property("text").toString()));
    }

    // Enter calls the one match, else what was typed, in the form a call dials.
    m_Scene->key(Qt::Key_Return);
    QCOMPARE(m_Triggered.size(), 1);
    QCOMPARE(m_Triggered.first().id, int(Action::Call));
    // (The sources are read after the started call emptied the field and the list.)
    if (!match) {
        Vorn::Contacts::IContact* target = m_Window->dialpadPane()->dialledNumberContact();
        QCOMPARE(m_Triggered.first().sources, QList<Vorn::Actions::Source*> {target});
    }
    // The call dials what was typed, in the form a call dials.
    QTRY_VERIFY(!m_Service.requests(Vorn::Backend::Request::StartCall).isEmpty());
    QCOMPARE(m_Service.requests(Vorn::Backend::Request::StartCall)
                 .last()
                 .payload.value(QStringLiteral("addresses"))
                 .toStringList(),
        QStringList {dialled});
    // The call has what was typed: the field empties and the whole list comes back.
    QTRY_COMPARE(m_Scene->property(QStringLiteral("searchInput"), "text").toString(), QString());
    QVERIFY(!m_Window->searching());
    QTRY_COMPARE(shownNames().size(), 4);

    // Escape empties the field and brings the whole list back.
    m_Scene->focus(QStringLiteral("searchInput"));
    m_Scene->type(text);
    QVERIFY(m_Window->searching());
    m_Scene->key(Qt::Key_Escape);
    QVERIFY(!m_Window->searching());
    QTRY_COMPARE(shownNames().size(), 4);
}

void TestMainWindowScene::typedTextIsMarkedWhereItShows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("contact");
    // The row's name as shown, each mark as a bare span; plain text when nothing is marked.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("selected");

    QTest::newRow("in the name") << "zand" << 2 << "Bert <span>Zand</span>er" << false;
    QTest::newRow("in the name, as the name writes it") << "ADA" << 1 << "<span>Ada</span> Lovelace" << false;
    QTest::newRow("in the number") << "+49 (30)" << 1 << "Ada Lovelace (<span>+49 (30)</span> 5550-101)" << false;
    QTest::newRow("in the address") << "bert@" << 2 << "Bert Zander (<span>bert@</span>example.org)" << false;
    QTest::newRow("selected") << "zand" << 2 << "Bert Zander" << true;
}

// What the user typed is marked in the row that it found, whether in the contact's name or in what
// follows it, so that the user sees why the row matched; a selected row shows no mark.
void TestMainWindowScene::typedTextIsMarkedWhereItShows()
{
    QFETCH(QString, text);
    QFETCH(int, contact);
    QFETCH(QString, shown);
    QFETCH(bool, selected);

    m_Scene->focus(QStringLiteral("searchInput"));
    m_Scene->type(text);
    QTRY_VERIFY(row(contact) && row(contact)->isVisible());
    if (selected) {
        m_Scene->click(QStringLiteral("contact_%1").arg(contact));
        QTRY_VERIFY(row(contact)->property("isSelected").toBool());
    }
    QQuickItem* name = SceneItems::named(row(contact), QStringLiteral("contactName"));
    QVERIFY(name);
    const bool marked = shown.contains(QLatin1String("<span>"));
    QTRY_COMPARE(name->property("textFormat").toInt(), int(marked ? Qt::RichText : Qt::PlainText));
    QString written = name->property("text").toString();
    // Each mark carries the style of a hit.
    QCOMPARE(written.count(QStringLiteral("<span style=\"color:")), shown.count(QStringLiteral("<span>")));
    written.replace(QRegularExpression(QStringLiteral("<span style=\"[^\"]*\">")), QStringLiteral("<span>"));
    QCOMPARE(written, shown);
    m_Scene->focus(QStringLiteral("searchInput"));
    m_Scene->key(Qt::Key_Escape);
    QVERIFY(!m_Window->searching());
}

void TestMainWindowScene::selectionDrivesTheButtonsAndTheDefaultAction()
{
    // The buttons and their tool tips read the main actions.
    QCOMPARE(m_Window->property("actionsProvider").value<QObject*>(), m_Window->actionsProvider());
    QCOMPARE(m_Scene->item(QStringLiteral("communicationButtons"))->property("provider").value<QObject*>(),
        m_Window->actionsProvider());
    // Nothing selected, nothing typed: no communication to start.
    QCOMPARE(buttonIds(), QList<int>());
    m_Scene->key(Qt::Key_Return);
    QVERIFY(m_Triggered.isEmpty());

    m_Scene->click(QStringLiteral("contact_1"));
    QCOMPARE(buttonIds(), (QList<int> {Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall}));
    // With Cleo, who has no IM address, the chat goes: the buttons are what all selected allow.
    m_Scene->click(QStringLiteral("contact_3"), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(buttonIds(), (QList<int> {Action::Call, Action::CallFromPhone, Action::VideoCall}));

    m_Scene->key(Qt::Key_Return);
    QCOMPARE(m_Triggered.size(), 1);
    QCOMPARE(m_Triggered.last().id, int(Action::Call));
    QCOMPARE(m_Triggered.last().sources.size(), 2);

    // The call type chosen in the Default Call Type menu is what Enter starts.
    QVERIFY(app()->defaultCallActionProvider());
    QMenu* callTypes = app()->defaultCallActionProvider()->menu();
    QVERIFY(callTypes);
    QAction* video = nullptr;
    for (QAction* action : callTypes->actions()) {
        if (action->text() == QLatin1String("Video Call"))
            video = action;
    }
    QVERIFY(video);
    video->trigger();
    m_Scene->key(Qt::Key_Return);
    QCOMPARE(m_Triggered.size(), 2);
    QCOMPARE(m_Triggered.last().id, int(Action::VideoCall));

    // A button acts on the selection too.
    m_Scene->click(QStringLiteral("action") + QString::number(Action::CallFromPhone));
    QCOMPARE(m_Triggered.size(), 3);
    QCOMPARE(m_Triggered.last().id, int(Action::CallFromPhone));

    // Dirk offers no call: the buttons go and Enter starts nothing.
    m_Scene->click(QStringLiteral("contact_4"));
    QCOMPARE(buttonIds(), QList<int>());
    m_Scene->doubleClick(QStringLiteral("contact_4"));
    QCOMPARE(m_Triggered.size(), 3);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowScene>(argc, argv);
}

#include "tst_main_window_scene.moc"
