// The signed-in main window's own controls: Tab outlines where the keys go, F10 and the corner
// button open the window menu where the user looks for it, a hovered contact shows its card, the
// options button opens its menu, a press elsewhere takes the focus from the search field, the dial
// pad takes typing without logging a digit, and the rows show profile photos as the user chooses.
#include "Utils/menus/menu_handler.h"
#include "isolated_application_main.h"
#include "libqml/components/contact_mouse_over.h"
#include "libqml/window/qml_view.h"
#include "main_window_scene_fixture.h"
#include "support/log_capture.h"
#include "vorn/contacts/icontact.h"
#include "vorn/presence/presence_data.h"

#include <QMenu>
#include <QQuickWindow>
#include <QRegularExpression>

using ApplicationSteps::app;
using Vorn::Actions::Action;

class TestMainWindowControlsScene : public MainWindowSceneFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { signIn(); }
    void cleanup() { signOut(); }

    void tabShowsWhereTheKeyboardFocusIs();
    void tabReachesTheWindowsControls();
    void tabActsAsPressedWhateverIsLetGoFirst();
    void windowMenuKeyAndButtonActAsTheFrameIcon();
    void hoveringAContactShowsItsCard();
    void optionsButtonOpensTheOptionsMenu();
    void pressElsewhereTakesTheFocusFromTheSearchField();
    void dialpadTakesTypingAndLogsNoDigit();
    void rowsShowPhotosAsChosenAndTheirDoubleClickShowsTheProfile();
};

// Moving with Tab the user sees where the keys go: the item with the keyboard focus is outlined,
// and no list without rows holds the focus unseen.
void TestMainWindowControlsScene::tabShowsWhereTheKeyboardFocusIs()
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

// From the contact list Tab goes through the rows and on through every control of the window (the
// bottom bar's buttons, the options button, the left pane's buttons, the search field); a button Tab
// stops on shows a frame, and Space clicks it.
void TestMainWindowControlsScene::tabReachesTheWindowsControls()
{
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    QQuickWindow* scene = m_Window->view()->quickWindow();
    // The named item that has the keys (a row's keys are its list's).
    auto focused = [scene]() -> QString {
        for (QQuickItem* item = scene->activeFocusItem(); item; item = item->parentItem()) {
            if (item->objectName() == QLatin1String("contactList"))
                return item->objectName();
            if (!item->objectName().isEmpty() && item->objectName() != QLatin1String("button"))
                return item->objectName();
        }
        return QString();
    };
    m_Scene->click(QStringLiteral("contact_1"));
    QTRY_COMPARE(focused(), QStringLiteral("contactList"));
    // Ctrl+Tab leaves the list at once, for the buttons of the contact selected.
    m_Scene->key(Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY2(focused().startsWith(QLatin1String("action")), qPrintable(focused()));
    // Tab goes row by row through the list, and past its end on through the window.
    m_Scene->click(QStringLiteral("contact_1"));
    QTRY_COMPARE(focused(), QStringLiteral("contactList"));
    QStringList visited {focused()};
    for (int step = 0; step < 40; ++step) {
        m_Scene->key(Qt::Key_Tab);
        const QString name = focused();
        if (!visited.contains(name))
            visited << name;
        if (name == QLatin1String("searchInput"))
            break;
    }
    QVERIFY2(visited.contains(QStringLiteral("contactList")), qPrintable(visited.join(QLatin1Char(' '))));
    QVERIFY2(visited.contains(QStringLiteral("optionsButton")), qPrintable(visited.join(QLatin1Char(' '))));
    QVERIFY2(visited.contains(QStringLiteral("leftPaneButton_3")), qPrintable(visited.join(QLatin1Char(' '))));
    QCOMPARE(visited.constLast(), QStringLiteral("searchInput"));

    // On the dial pad's button: its frame shows, and Space opens the dial pad.
    m_Scene->click(QStringLiteral("contact_1"));
    QTRY_COMPARE(focused(), QStringLiteral("contactList"));
    m_Scene->key(Qt::Key_Tab, Qt::ControlModifier);
    for (int step = 0; step < 40 && focused() != QLatin1String("leftPaneButton_3"); ++step)
        m_Scene->key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("leftPaneButton_3"));
    QQuickItem* frame
        = SceneItems::named(m_Scene->item(QStringLiteral("leftPaneButton_3")), QStringLiteral("keyFocusFrame"));
    QVERIFY(frame && frame->isVisible());
    m_Scene->key(Qt::Key_Space);
    QTRY_COMPARE(m_Window->currentView(), QStringLiteral("dialpadView"));
    m_Window->setActiveView(QStringLiteral("contactsView"));
}

// Tab in the contact list acts on its release, but as it was pressed: a user who lets go of Ctrl or
// Shift before Tab (a fast typist, a key sender) still gets what the press asked for. One sign-in
// for the whole table keeps the program short.
void TestMainWindowControlsScene::tabActsAsPressedWhateverIsLetGoFirst()
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    struct Case
    {
        const char* name;
        Qt::Key pressedKey;
        Qt::KeyboardModifiers pressedWith;
        Qt::Key releasedKey;
        Qt::KeyboardModifiers releasedWith;
        // The row then selected in the list that keeps the keys, or null for a control outside it.
        const char* selectedRow;
    };
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, none, Qt::Key_Tab, none, "contact_3"},
        {"Shift+Tab", Qt::Key_Backtab, shift, Qt::Key_Backtab, shift, "contact_1"},
        {"Shift let go first", Qt::Key_Backtab, shift, Qt::Key_Tab, none, "contact_1"},
        {"Shift pressed after Tab", Qt::Key_Tab, none, Qt::Key_Backtab, shift, "contact_3"},
        {"Ctrl+Tab", Qt::Key_Tab, ctrl, Qt::Key_Tab, ctrl, nullptr},
        {"Ctrl let go first", Qt::Key_Tab, ctrl, Qt::Key_Tab, none, nullptr},
        {"Ctrl pressed after Tab", Qt::Key_Tab, none, Qt::Key_Tab, ctrl, "contact_3"},
        {"Ctrl+Shift+Tab, both let go first", Qt::Key_Backtab, ctrl | shift, Qt::Key_Tab, none, nullptr},
    };
    m_Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
    QQuickItem* list = m_Scene->item(QStringLiteral("contactList"));
    for (const Case& c : cases) {
        m_Scene->click(QStringLiteral("contact_2"));
        QTRY_VERIFY2(list->hasActiveFocus(), c.name);
        QTRY_VERIFY2(row(2)->property("isSelected").toBool(), c.name);

        QTest::keyPress(m_Scene->view(), c.pressedKey, c.pressedWith);
        QTest::keyRelease(m_Scene->view(), c.releasedKey, c.releasedWith);
        if (!c.selectedRow) {
            QTRY_VERIFY2(!list->hasActiveFocus(), c.name);
            continue;
        }
        QTRY_VERIFY2(m_Scene->item(QLatin1String(c.selectedRow))->property("isSelected").toBool(), c.name);
        QVERIFY2(!row(2)->property("isSelected").toBool(), c.name);
        QVERIFY2(list->hasActiveFocus(), c.name);
    }
}

// Window managers keep the frame icon's clicks: F10 and the button in the scene's top-left corner
// stand in for them, and the menu opened in answer appears where the user looked for it.
void TestMainWindowControlsScene::windowMenuKeyAndButtonActAsTheFrameIcon()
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

void TestMainWindowControlsScene::hoveringAContactShowsItsCard()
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

void TestMainWindowControlsScene::optionsButtonOpensTheOptionsMenu()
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

void TestMainWindowControlsScene::pressElsewhereTakesTheFocusFromTheSearchField()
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

void TestMainWindowControlsScene::dialpadTakesTypingAndLogsNoDigit()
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
void TestMainWindowControlsScene::rowsShowPhotosAsChosenAndTheirDoubleClickShowsTheProfile()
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

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestMainWindowControlsScene>(argc, argv);
}

#include "tst_main_window_controls_scene.moc"
