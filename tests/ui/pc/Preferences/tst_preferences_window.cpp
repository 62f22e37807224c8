// The Preferences window around its pages: OK has every page save and only then tells the
// preferences watcher, which announces one change; Cancel, Escape and the title-bar close undo once
// and save nothing; the window's form, help topic and texts.
#include "Preferences/preferences_widget.h"
#include "Preferences/preferences_window.h"
#include "Utils/settings/preferences_watcher.h"
#include "libqml/utils/style.h"
#include "support/qml_test_main.h"
#include "support/settings_store_fixture.h"
#include "vorn/settings/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A watcher that records when it is told, into the same list as the pages.
class RecordingWatcher : public Preferences::Watcher
{
public:
    // The list is borrowed, not owned. The tests pass m_Events, which belongs to the test object
    // and so outlives the watcher, a local of the test function.
    explicit RecordingWatcher(QStringList* events)
        : Preferences::Watcher(nullptr)
        , m_Events(events)
    {
    }
    // Nothing is forwarded to the base class, so being told only leaves a line in the list.
    // Because the pages write to the same list, its order shows who came first.
    void changed() override { m_Events->append(QStringLiteral("watcher told")); }
    void qualityDetectionEnabled() override { m_Events->append(QStringLiteral("quality detection")); }

private:
    QStringList* m_Events;
};

} // namespace

class TestPreferencesWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void okSavesEveryPageThenTellsTheWatcher();
    void okAnnouncesOneChange();
    void cancelUndoesAndSavesNothing_data();
    void cancelUndoesAndSavesNothing();
    void okStaysEnabled();
    void windowForm();
    void helpTopicIsTheContainersPage();
    void languageChangeRetranslates();
    void qualityDetectionReachesTheWatcher();
    void pagesNeverScrollSideways();

private:
    // Creates the window and shows it at once. Tests that must look at the window or change it
    // while it is still hidden call create() themselves.
    Dialogs::PreferencesWindow* open(Preferences::Watcher* watcher, int tab = 0);
    Widgets::PreferencesWidget* container() const;
    // Records the pages' saves and undos.
    void recordPages();

    QML::Style m_Style;
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    // The window deletes itself after closing, so it is held by a QPointer, which turns null at
    // that moment. The tests wait for that null to know that the window is really gone.
    QPointer<Dialogs::PreferencesWindow> m_Window;
    QStringList m_Events;
};

void TestPreferencesWindow::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
}

void TestPreferencesWindow::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Events.clear();
}

void TestPreferencesWindow::cleanup()
{
    // The window goes before the settings stores, so that none of its pages outlives them. If the
    // test already closed it, the pointer is null and the delete does nothing.
    delete m_Window;
    m_Stores.reset();
}

Dialogs::PreferencesWindow* TestPreferencesWindow::open(Preferences::Watcher* watcher, int tab)
{
    m_Window = Dialogs::PreferencesWindow::create(watcher, nullptr, {}, tab, nullptr, false, nullptr);
    m_Window->show();
    return m_Window;
}

Widgets::PreferencesWidget* TestPreferencesWindow::container() const
{
    // Looked up anew on each call and not remembered, so a deleted container gives null here
    // instead of a dangling pointer. The window itself must still exist.
    return m_Window->findChild<Widgets::PreferencesWidget*>(QStringLiteral("preferencesWidget"));
}

void TestPreferencesWindow::recordPages()
{
    // Call this after open(), because the container must exist. The connections end with the
    // container, so the next window starts without them and no event is recorded twice.
    connect(container(), &Widgets::PreferencesWidget::saveSettings, this,
        [this] { m_Events.append(QStringLiteral("pages saved")); });
    connect(container(), &Widgets::PreferencesWidget::cancelSettings, this,
        [this] { m_Events.append(QStringLiteral("pages undone")); });
}

void TestPreferencesWindow::okSavesEveryPageThenTellsTheWatcher()
{
    RecordingWatcher watcher(&m_Events);
    open(&watcher);
    recordPages();
    QTest::mouseClick(m_Window->okButton(), Qt::LeftButton);
    // Compared straight after the click, without running the event loop: saving and telling the
    // watcher both happen inside the click, in this order. The window is hidden by then but not
    // yet destroyed, which is why it can still be asked for its visibility.
    QCOMPARE(m_Events, (QStringList {"pages saved", "watcher told"}));
    QVERIFY(!m_Window->isVisible());
    // Delete-on-close: the next opening builds everything afresh.
    QTRY_VERIFY(!m_Window);
    // Compared again because the destruction of the window could also save, undo or tell the
    // watcher a second time.
    QCOMPARE(m_Events, (QStringList {"pages saved", "watcher told"}));
}

void TestPreferencesWindow::okAnnouncesOneChange()
{
    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    QSignalSpy announced(watcher, &Preferences::Watcher::preferencesChanged);
    open(watcher);
    QTest::mouseClick(m_Window->okButton(), Qt::LeftButton);
    // wait() counts only signals that arrive while it runs, so the announcement has to come from
    // the event loop after the click has returned.
    QVERIFY(announced.wait());
    QTRY_VERIFY(!m_Window);
    QCoreApplication::processEvents();
    // Waiting for the window to go and processing events once more gives a second announcement the
    // chance to arrive before the count is taken.
    QCOMPARE(announced.count(), 1);
}

void TestPreferencesWindow::cancelUndoesAndSavesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << QStringLiteral("cancel");
    QTest::newRow("title-bar close") << QStringLiteral("close");
    QTest::newRow("Escape") << QStringLiteral("escape");
}

void TestPreferencesWindow::cancelUndoesAndSavesNothing()
{
    QFETCH(QString, how);
    RecordingWatcher watcher(&m_Events);
    open(&watcher);
    recordPages();
    if (how == QLatin1String("cancel")) {
        QCOMPARE(m_Window->cancelButton()->objectName(), QStringLiteral("cancelButton"));
        QTest::mouseClick(m_Window->cancelButton(), Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        // The key press goes to the widget with the focus, as it would for a user, and there is
        // one only while the window is active. Without a focus widget the window itself gets the
        // key.
        m_Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_Window.data()));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_Window.data(), Qt::Key_Escape);
        // Waiting runs the event loop, which may already destroy the window. The null test
        // therefore has to come before the question about visibility.
        QTRY_VERIFY(!m_Window || !m_Window->isVisible());
    } else {
        QVERIFY(m_Window->close());
    }
    // A second close before the window goes undoes nothing more.
    if (m_Window)
        m_Window->close();
    // The single entry says two things: the pages were undone once, and neither a save nor a
    // message to the watcher was recorded.
    QCOMPARE(m_Events, QStringList {"pages undone"});
    QTRY_VERIFY(!m_Window);
    QCOMPARE(m_Events, QStringList {"pages undone"});
}

void TestPreferencesWindow::okStaysEnabled()
{
    RecordingWatcher watcher(&m_Events);
    open(&watcher);
    // The signal is emitted here in place of a page. Neither value may change the state of the OK
    // button.
    emit container()->enableSave(false);
    QVERIFY(m_Window->okButton()->isEnabled());
    emit container()->enableSave(true);
    QVERIFY(m_Window->okButton()->isEnabled());
}

void TestPreferencesWindow::windowForm()
{
    RecordingWatcher watcher(&m_Events);
    // Not opened through open(), because the minimum size is read first while the window is still
    // hidden.
    m_Window = Dialogs::PreferencesWindow::create(&watcher, nullptr, {}, 0, nullptr, false, nullptr);
    // The form's size; once shown, only wider where a page needs it.
    QCOMPARE(m_Window->minimumSize(), QSize(585, 550));
    m_Window->show();
    QCOMPARE(m_Window->minimumHeight(), 550);
    QVERIFY(m_Window->minimumWidth() >= 585);
    QCOMPARE(m_Window->objectName(), QStringLiteral("preferencesWindow"));
    QCOMPARE(m_Window->windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(m_Window->windowIconText(), QStringLiteral("Preferences"));
    QVERIFY(m_Window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(m_Window->canMinimize());
    QVERIFY(m_Window->canMaximize());
    QVERIFY(container());
    QCOMPARE(container()->parentWidget(), m_Window.data());
    QVERIFY(!container()->isWindow());

    // The button row: an expanding gap, OK, Cancel, below the pages.
    auto* buttons = m_Window->findChild<QWidget*>(QStringLiteral("settingsEditorButtons"));
    QVERIFY(buttons);
    auto* row = qobject_cast<QHBoxLayout*>(buttons->layout());
    QVERIFY(row);
    // Exactly three items, so the expanding gap takes the spare width and keeps both buttons at
    // the right end in a left-to-right layout.
    QCOMPARE(row->count(), 3);
    QVERIFY(row->itemAt(0)->spacerItem());
    QCOMPARE(row->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(row->itemAt(1)->widget(), m_Window->okButton());
    QCOMPARE(row->itemAt(2)->widget(), m_Window->cancelButton());
    QCOMPARE(m_Window->okButton()->text(), QStringLiteral("OK"));
    QCOMPARE(m_Window->cancelButton()->text(), QStringLiteral("Cancel"));
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    // The positions count only once the window is exposed and laid out. QRect::bottom() is top +
    // height - 1, so pages from 0 with a height of 500 end at 499, and a row starting at 500
    // passes.
    QVERIFY(buttons->geometry().top() > container()->geometry().bottom());
}

void TestPreferencesWindow::helpTopicIsTheContainersPage()
{
    RecordingWatcher watcher(&m_Events);
    open(&watcher);
    // Signed out the window opens on Proxy.
    QCOMPARE(m_Window->helpContext(), QStringLiteral("Proxy"));
    container()->form()->preferencesTabs->setCurrentWidget(container()->form()->generalTab);
    QCOMPARE(m_Window->helpContext(), QStringLiteral("General"));
    // The container is deleted under a living window, which must then answer with an empty topic
    // and not reach for the old pages.
    delete container();
    QCOMPARE(m_Window->helpContext(), QString());
}

void TestPreferencesWindow::languageChangeRetranslates()
{
    RecordingWatcher watcher(&m_Events);
    open(&watcher);
    // The texts are emptied first, so the comparisons below can only pass if the language change
    // sets them again.
    m_Window->setTitle(QString());
    m_Window->okButton()->setText(QString());
    m_Window->cancelButton()->setText(QString());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_Window, &change);
    QCOMPARE(m_Window->windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(m_Window->okButton()->text(), QStringLiteral("OK"));
    QCOMPARE(m_Window->cancelButton()->text(), QStringLiteral("Cancel"));
}

void TestPreferencesWindow::qualityDetectionReachesTheWatcher()
{
    RecordingWatcher watcher(&m_Events);
    open(&watcher);
    emit container()->qualityDetectionEnabled();
    QCOMPARE(m_Events, QStringList {"quality detection"});
}

// A page wider than the form's width widens the window instead of scrolling sideways.
void TestPreferencesWindow::pagesNeverScrollSideways()
{
    // The check box text must be in place before the window is first shown, so open() cannot be
    // used. No watcher is needed, since OK is not pressed.
    m_Window = Dialogs::PreferencesWindow::create(nullptr, nullptr, {}, 0, nullptr, false, nullptr);
    auto* wide = container()->findChild<QCheckBox*>(QStringLiteral("autoSignin"));
    QVERIFY(wide);
    // Ninety wide letters: at only 7 pixels each they take 630, already more than the form's 585.
    wide->setText(QString(90, QLatin1Char('w')));
    m_Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    auto* area = container()->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    QVERIFY(area);
    QTRY_VERIFY(area->widget()->width() <= area->viewport()->width());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(m_Window->width() > 585);
    // The minimum width has grown along with the window, so it cannot be made narrower again to
    // where the page would have to scroll.
    QCOMPARE(m_Window->minimumWidth(), m_Window->width());
}

// The test class declares Q_OBJECT in a source file, so the moc output has to be included after
// it.
ZARN_QML_TEST_MAIN(TestPreferencesWindow)
#include "tst_preferences_window.moc"
