// The main window as a user meets it: signed in to the simulated service in the program's own
// application object, it lists the account's contacts, follows presence changes the service
// sends, filters as the user types, and sends the default action and the bottom bar's buttons to
// what is selected or typed.
#include "Dialogs/message_window.h"
#include "Dialogs/message_window_test_answer.h"
#include "Providers/default_call_action_provider.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/menus/menu_handler.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/contact_mouse_over.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "support/log_capture.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/contacts/icontact.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

using Vorn::Actions::Action;

const QString User = QStringLiteral("ann@example.org");

// Team: Ada 1, Bert 2; Family: Cleo 3; no group: Dirk 4, who has neither a number nor an IM
// address, so only his profile can be shown.
const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "groups": ["Team", "Family"],
     "contacts": [
       {"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
        "numbers": {"work": "+49 (30) 5550-101"}, "groups": ["Team"], "presence": "available",
        "location": "Berlin"},
       {"id": 2, "firstName": "Bert", "lastName": "Zander", "im": "bert@example.org",
        "numbers": {"work": "+1 555 0102"}, "groups": ["Team"], "presence": "away", "status": "Back at 2"},
       {"id": 3, "firstName": "Cleo", "lastName": "Young", "numbers": {"work": "+49 (30) 777"},
        "groups": ["Family"]},
       {"id": 4, "firstName": "Dirk", "lastName": "Xu"}
     ]}
  ]
})";

using ApplicationSteps::app;

// What the main actions provider reported as triggered.
struct Triggered
{
    int id = 0;
    QList<Vorn::Actions::Source*> sources;
};

} // namespace

class TestMainWindowScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsTheServiceContactsAndFollowsPresence();
    void tabShowsWhereTheKeyboardFocusIs();
    void typedTextFiltersAndEnterActsOnTheTypedAddress_data();
    void typedTextFiltersAndEnterActsOnTheTypedAddress();
    void selectionDrivesTheButtonsAndTheDefaultAction();
    void windowMenuKeyAndButtonActAsTheFrameIcon();
    void hoveringAContactShowsItsCard();
    void optionsButtonOpensTheOptionsMenu();
    void pressElsewhereTakesTheFocusFromTheSearchField();
    void dialpadTakesTypingAndLogsNoDigit();
    void rowsShowPhotosAsChosenAndTheirDoubleClickShowsTheProfile();

private:
    QQuickItem* row(int contactId) const { return m_Scene->item(QStringLiteral("contact_%1").arg(contactId)); }
    QStringList shownNames() const;
    QList<int> buttonIds() const;

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
    QList<Triggered> m_Triggered;
};

void TestMainWindowScene::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
}

void TestMainWindowScene::init()
{
    ApplicationSteps::signIn(User, QStringLiteral("pw1"));
    m_Window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
    // The window comes back on the view an earlier test chose (the dial pad's, say): each starts on
    // the contacts.
    m_Window->setActiveView(QStringLiteral("contactsView"));
    QTRY_VERIFY(row(4));

    m_Triggered.clear();
    connect(m_Window->actionsProvider(), &Vorn::Actions::Provider::actionTriggered, this,
        [this](Vorn::Actions::ActionData& data, Vorn::Actions::Source& source) {
            auto* composite = qobject_cast<Vorn::Actions::ContactSourceComposite*>(&source);
            m_Triggered.append({data.getId(), composite ? composite->getSources() : QList<Vorn::Actions::Source*>()});
        });
}

void TestMainWindowScene::cleanup()
{
    m_Scene.reset();
    if (app()->session()) {
        app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
        QTRY_VERIFY(!app()->session());
        QTRY_VERIFY(!app()->client()->getCurrentSession());
    }
    QTRY_VERIFY(!m_Window);
    // A box a test's call left (the machine may have no audio device) would keep the activation
    // from the next test's window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<Dialogs::MessageWindow*>(window))
            window->close();
    }
}

QStringList TestMainWindowScene::shownNames() const
{
    return SceneItems::shownContactNames(m_Scene->item(QStringLiteral("contactList")));
}

// The bottom bar's buttons, by action id, as shown.
QList<int> TestMainWindowScene::buttonIds() const
{
    QList<int> ids;
    QList<QQuickItem*> items;
    SceneItems::collect(m_Scene->item(QStringLiteral("communicationButtons")), &items);
    for (QQuickItem* item : items) {
        if (item->objectName().startsWith(QLatin1String("action")) && item->isVisible())
            ids << item->objectName().mid(6).toInt();
    }
    std::sort(ids.begin(), ids.end());
    return ids;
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
        m_Service.setPresence(User, 2, Vorn::Presence::PresenceData::Meeting, QStringLiteral("Planning <b>Q3</b>")));
    QQuickItem* bert = row(2);
    QTRY_COMPARE(SceneItems::named(bert, QStringLiteral("presenceIcon"))->property("source").toUrl(),
        QUrl(QStringLiteral("qrc:/presence/presence_inmeeting_small.png")));
    QQuickItem* status = SceneItems::named(bert, QStringLiteral("contactStatus"));
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("Planning <b>Q3</b>"));
    QCOMPARE(status->property("textFormat").toInt(), int(Qt::PlainText));
}

void TestMainWindowScene::typedTextFiltersAndEnterActsOnTheTypedAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("dialled");
    QTest::newRow("a number with brackets") << "+49 (30)" << QStringList {"Ada Lovelace", "Cleo Young"} << "+4930";
    QTest::newRow("a name") << "zand" << QStringList {"Bert Zander"} << "zand";
    QTest::newRow("nobody") << "sip:eve@example.org" << QStringList {} << "sip:eve@example.org";
}

void TestMainWindowScene::typedTextFiltersAndEnterActsOnTheTypedAddress()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, dialled);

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

    // Enter calls what was typed, in the form a call dials.
    m_Scene->key(Qt::Key_Return);
    QCOMPARE(m_Triggered.size(), 1);
    QCOMPARE(m_Triggered.first().id, int(Action::Call));
    Vorn::Contacts::IContact* target = m_Window->dialpadPane()->dialledNumberContact();
    QCOMPARE(m_Triggered.first().sources, QList<Vorn::Actions::Source*> {target});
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

// Window managers keep the frame icon's clicks: F10 and the button in the scene's top-left corner
// stand in for them, and the menu opened in answer appears where the user looked for it.
void TestMainWindowScene::windowMenuKeyAndButtonActAsTheFrameIcon()
{
    QQuickItem* button = m_Scene->item(QStringLiteral("windowMenuButton"));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    const QPointF buttonBottomLeft = button->mapToScene(QPointF(0, button->height()));
    QVERIFY(buttonBottomLeft.x() < 10);
    // Above the panes, covering none of them.
    QVERIFY(m_Scene->item(QStringLiteral("ownPresenceArea"))->mapToScene(QPointF(0, 0)).y() >= buttonBottomLeft.y());
    QVERIFY(m_Scene->item(QStringLiteral("activeView"))->mapToScene(QPointF(0, 0)).y() >= buttonBottomLeft.y());

    QList<QPointer<QMenu>> opened;
    QObject receiver;
    connect(m_Window, &QML::Window::windowFrameIconClicked, &receiver, [this, &opened] {
        QMenu* menu = app()->getMenuActionProvider()->applicationMenu(true);
        opened.append(menu);
        m_Window->openMenu(menu);
    });
    // Away from the screen's edge, where a menu would be moved to fit.
    m_Window->move(120, 90);
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));

    QTest::keyClick(m_Window->windowHandle(), Qt::Key_F10);
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.constLast()->isVisible());
    QCOMPARE(opened.constLast()->pos(), m_Window->view()->mapToGlobal(QPoint(0, 0)));
    opened.constLast()->hide();

    m_Scene->click(QStringLiteral("windowMenuButton"));
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.constLast()->isVisible());
    QCOMPARE(opened.constLast()->pos(), m_Window->view()->mapToGlobal(buttonBottomLeft.toPoint()));
    opened.constLast()->hide();
}

void TestMainWindowScene::hoveringAContactShowsItsCard()
{
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    QML::ContactMouseOver* card = m_Window->hoverCard();
    QVERIFY(card && !card->isVisible());

    m_Scene->hover(QStringLiteral("contact_2"));
    QTRY_VERIFY(card->isVisible());
    auto* contact = qobject_cast<Vorn::Contacts::IContact*>(card->contact());
    QVERIFY(contact);
    QCOMPARE(contact->getId(), 2);
    QQuickItem* status = SceneItems::named(card->rootObject(), QStringLiteral("statusText"));
    QVERIFY(status);
    // What the service last said, markup and all, as plain text.
    QVERIFY(!contact->getPresence()->getStatusText().isEmpty());
    QCOMPARE(status->property("text").toString(), contact->getPresence()->getStatusText());
    QCOMPARE(status->property("textFormat").toInt(), int(Qt::PlainText));

    // Leaving the row hides it.
    m_Scene->moveMouseTo(QPoint(2, 2));
    QTRY_VERIFY(!card->isVisible());
}

void TestMainWindowScene::optionsButtonOpensTheOptionsMenu()
{
    Utils::MenuHandler* menus = m_Window->menuHandler();
    QList<QPointer<QMenu>> opened;
    connect(menus, &Utils::MenuHandler::openMenu, this, [&opened](QMenu* menu) { opened.append(menu); });
    QQuickItem* button = m_Scene->item(QStringLiteral("optionsButton"));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QVERIFY(!button->property("active").toBool());

    m_Scene->click(QStringLiteral("optionsButton"));
    QTRY_COMPARE(opened.size(), 1);
    QVERIFY(opened.first());
    QStringList texts;
    for (QAction* action : opened.first()->actions())
        texts << action->text();
    QVERIFY2(texts.contains(QStringLiteral("Sign Out")) && texts.contains(QStringLiteral("Exit")),
        qPrintable(texts.join(QLatin1Char('|'))));
    // Pressed while its menu shows.
    QVERIFY(menus->optionsMenuVisible());
    QTRY_VERIFY(button->property("active").toBool());
    opened.first()->hide();
    delete opened.first();
    QTRY_VERIFY(!menus->optionsMenuVisible());
    QTRY_VERIFY(!button->property("active").toBool());
}

void TestMainWindowScene::pressElsewhereTakesTheFocusFromTheSearchField()
{
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    m_Scene->focus(QStringLiteral("searchInput"));
    QQuickItem* input = m_Scene->item(QStringLiteral("searchInput"));
    QVERIFY(input->hasActiveFocus());
    // The bottom bar's empty middle: nothing there takes the focus itself.
    QQuickItem* bar = m_Scene->item(QStringLiteral("bottomBar"));
    m_Scene->click(QStringLiteral("bottomBar"), Qt::LeftButton, Qt::NoModifier, QPointF(bar->width() / 2, 5));
    QTRY_VERIFY(!input->hasActiveFocus());
    m_Scene->type(QStringLiteral("bert"));
    QCOMPARE(input->property("text").toString(), QString());
    QVERIFY(!m_Window->searching());
}

void TestMainWindowScene::dialpadTakesTypingAndLogsNoDigit()
{
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    LogCapture log;
    // The user picks the dial pad in the left pane (button type 3).
    m_Scene->click(QStringLiteral("leftPaneButton_3"));
    QTRY_VERIFY(m_Scene->item(QStringLiteral("dialpad"))->isVisible());
    QCOMPARE(m_Window->currentView(), QStringLiteral("dialpadView"));
    log.clear();
    // Typing reaches the field at once, without a click into it.
    m_Scene->type(QStringLiteral("12"));
    QTRY_COMPARE(m_Scene->property(QStringLiteral("dialpadInput"), "text").toString(), QStringLiteral("12"));

    // Keys clicked: the field has them, the log has the clicks and no digit of them.
    for (const QString& key : {QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("#"), QStringLiteral("*")})
        m_Scene->click(QStringLiteral("dialpadKey_") + key);
    QTRY_COMPARE(m_Scene->property(QStringLiteral("dialpadInput"), "text").toString(), QStringLiteral("1270#*"));
    // A key's image names its digit or sign.
    const QRegularExpression keyImage(QStringLiteral("dialpad_(\\d|star|hash)"));
    int clicks = 0;
    for (const QString& message : log.messages()) {
        QVERIFY2(!keyImage.match(message).hasMatch() && !message.contains(QLatin1String("1270#")), qPrintable(message));
        if (message.startsWith(QLatin1String("Action triggered. Button type:")))
            ++clicks;
    }
    QCOMPARE(clicks, 4);
    m_Window->setActiveView(QStringLiteral("contactsView"));
}

// "Show Profile Photos" puts a picture (or the initials) on every contact row; a double click on it
// shows the contact's profile, elsewhere on the row it starts the default communication.
void TestMainWindowScene::rowsShowPhotosAsChosenAndTheirDoubleClickShowsTheProfile()
{
    QAction* photos = app()->getMenuActionProvider()->action(Providers::MenuActionId::ShowProfilePhotos);
    QVERIFY(photos && photos->isCheckable());
    // Photos on, whatever an earlier choice left (the entry shows the choice once its menu is built).
    photos->setChecked(false);
    photos->trigger();
    QVERIFY(photos->isChecked());
    QQuickItem* avatar = SceneItems::named(row(1), QStringLiteral("contactAvatar"));
    QVERIFY(avatar);
    QVERIFY(avatar->isVisible());
    QQuickItem* name = SceneItems::named(row(1), QStringLiteral("contactName"));
    QTRY_VERIFY(name->x() >= avatar->x() + avatar->width());
    const qreal nameWithPhoto = name->x();
    QVERIFY(SceneItems::named(row(4), QStringLiteral("contactAvatarPicture")));

    const QPointF onAvatar(avatar->x() + avatar->width() / 2, avatar->y() + avatar->height() / 2);
    m_Scene->doubleClick(QStringLiteral("contact_1"), onAvatar);
    QCOMPARE(m_Triggered.size(), 1);
    QCOMPARE(m_Triggered.last().id, int(Action::VCardContact));
    m_Scene->doubleClick(QStringLiteral("contact_1"), QPointF(row(1)->width() - 20, onAvatar.y()));
    QCOMPARE(m_Triggered.size(), 2);
    QVERIFY(m_Triggered.last().id != int(Action::VCardContact));

    photos->trigger();
    QVERIFY(!photos->isChecked());
    QTRY_VERIFY(!avatar->isVisible());
    QTRY_VERIFY(name->x() < nameWithPhoto);
    photos->trigger();
    QTRY_VERIFY(avatar->isVisible());
}

// Moving with Tab the user sees where the keys go: the item with the keyboard focus is outlined,
// and no list without rows holds the focus unseen.
void TestMainWindowScene::tabShowsWhereTheKeyboardFocusIs()
{
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    QQuickWindow* scene = m_Window->view()->quickWindow();
    // The frame of the focused item, or of the list whose row has the focus.
    auto checkFrameShown = [&] {
        QQuickItem* focused = scene->activeFocusItem();
        QVERIFY(focused);
        QQuickItem* frame = nullptr;
        for (QQuickItem* item = focused; item && !frame; item = item->parentItem())
            frame = item->objectName().isEmpty() ? nullptr : m_Scene->item(item->objectName() + "FocusFrame");
        QVERIFY2(frame, focused->metaObject()->className());
        QQuickItem* target = frame->property("target").value<QQuickItem*>();
        QVERIFY(target->hasActiveFocus());
        QTRY_VERIFY2(frame->isVisible(), qPrintable(target->objectName()));
        // Around the item, not somewhere else in the window.
        QCOMPARE(frame->mapToScene(QPointF(0, 0)), target->mapToScene(QPointF(0, 0)));
        QCOMPARE(frame->size(), target->size());
    };

    // With no communication under way the empty list above the contacts holds no keys unseen.
    QVERIFY(!m_Scene->item(QStringLiteral("activeList"))->hasActiveFocus());
    // A click on a row gives the contact list the keys.
    m_Scene->click(QStringLiteral("contact_1"));
    QTRY_VERIFY(m_Scene->item(QStringLiteral("contactList"))->hasActiveFocus());
    checkFrameShown();
    QVERIFY(!m_Scene->item(QStringLiteral("activeListFocusFrame"))->isVisible());
    // Tab moves the selection on, the keys stay with the list and its frame stays.
    m_Scene->key(Qt::Key_Tab);
    QTRY_VERIFY(row(2)->property("isSelected").toBool());
    QVERIFY(!row(1)->property("isSelected").toBool());
    checkFrameShown();
    m_Scene->key(Qt::Key_Backtab);
    QTRY_VERIFY(row(1)->property("isSelected").toBool());
    checkFrameShown();

    // Into the search field: its frame shows and the list's goes.
    m_Scene->focus(QStringLiteral("searchInput"));
    checkFrameShown();
    QVERIFY(!m_Scene->item(QStringLiteral("contactListFocusFrame"))->isVisible());
    m_Scene->key(Qt::Key_Tab);
    checkFrameShown();
    m_Scene->key(Qt::Key_Backtab);
    checkFrameShown();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowScene>(argc, argv);
}

#include "tst_main_window_scene.moc"
