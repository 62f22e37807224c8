// The "Logging" group inside the program's own application object: the two switches follow each
// other, OK stores them and tells the application what changed, and the two buttons reach the
// application at once.
#include "../isolated_application_main.h"
#include "Preferences/logging_handler.h"
#include "page_container.h"
#include "support/desktop_url_capture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The first two keys stand behind one switch, basic logging: either of them being true shows it as
// on. The third stands behind the advanced switch.
const QString BasicKey = QStringLiteral("settings/loggingenabled");
const QString XmppKey = QStringLiteral("settings/xmpploggingenabled");
const QString AdvancedKey = QStringLiteral("settings/advloggingenabled");

// Gives null when the running application object is not an Application; init checks this before a
// test uses the pointer.
Application* app()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

} // namespace

// Each test gets fresh stores and a fresh page from init. A test writes its keys first and makes
// the handler afterwards, because the handler takes the stored values over while it is made. It
// then clicks boxes on the page's form or emits the page's save and cancel signals in place of the
// dialog's buttons.
class TstLoggingHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storedSwitchesShown_data();
    void storedSwitchesShown();
    void advancedNeverWithoutBasic_data();
    void advancedNeverWithoutBasic();
    void okStoresAndTellsTheApplicationWhatChanged();
    void buttonsActAtOnce();

private:
    // Needs the page made by init. The caller owns the handler; as a local of the test it is gone
    // before cleanup drops the page whose form it works on.
    std::unique_ptr<Preferences::LoggingHandler> makeHandler();

    // Declared before the page, so that the stores are also destroyed after it if cleanup has not
    // run.
    std::unique_ptr<TempStores> m_Stores;
    std::unique_ptr<PageContainer> m_Page;
};

void TstLoggingHandler::init()
{
    // A failure here makes Qt Test skip the test function, so the tests can use app() without a
    // check of their own.
    QVERIFY(app());
    m_Stores = std::make_unique<TempStores>();
    m_Page = std::make_unique<PageContainer>();
}

void TstLoggingHandler::cleanup()
{
    // Reverse of init: the page goes while its stores still exist.
    m_Page.reset();
    m_Stores.reset();
}

std::unique_ptr<Preferences::LoggingHandler> TstLoggingHandler::makeHandler()
{
    return std::make_unique<Preferences::LoggingHandler>(&m_Page->form, m_Page.get());
}

void TstLoggingHandler::storedSwitchesShown_data()
{
    // The stored values are QVariants, so that a row can tell a key that is absent (an invalid
    // QVariant) from one stored as false.
    QTest::addColumn<QVariant>("basic");
    QTest::addColumn<QVariant>("xmpp");
    QTest::addColumn<QVariant>("advanced");
    QTest::addColumn<bool>("basicChecked");
    QTest::addColumn<bool>("advancedChecked");
    QTest::newRow("nothing stored") << QVariant() << QVariant() << QVariant() << false << false;
    QTest::newRow("basic") << QVariant(true) << QVariant(false) << QVariant() << true << false;
    // Basic is stored as false and XMPP as true, yet the basic box is expected checked: one true
    // key is enough.
    QTest::newRow("XMPP logging only") << QVariant(false) << QVariant(true) << QVariant() << true << false;
    QTest::newRow("both") << QVariant(true) << QVariant(true) << QVariant(true) << true << true;
}

void TstLoggingHandler::storedSwitchesShown()
{
    QFETCH(QVariant, basic);
    QFETCH(QVariant, xmpp);
    QFETCH(QVariant, advanced);
    QFETCH(bool, basicChecked);
    QFETCH(bool, advancedChecked);
    for (const auto& [key, value] :
        {std::pair(BasicKey, basic), std::pair(XmppKey, xmpp), std::pair(AdvancedKey, advanced)}) {
        // Writing an invalid value would make the key exist; skipping it keeps "nothing stored" a
        // case of its own.
        if (value.isValid())
            TempStores::set(Vorn::Settings::Data, key, value);
    }
    auto handler = makeHandler();
    QCOMPARE(m_Page->form.enableBasicLogging->isChecked(), basicChecked);
    QCOMPARE(m_Page->form.enableAdvancedLogging->isChecked(), advancedChecked);
}

// Each row is a state before, one click and the state after. Advanced checked with basic unchecked
// is not an allowed result: clicking advanced from off/off gives on/on, and clicking basic from
// on/on gives off/off.
void TstLoggingHandler::advancedNeverWithoutBasic_data()
{
    QTest::addColumn<bool>("basicBefore");
    QTest::addColumn<bool>("advancedBefore");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("basicAfter");
    QTest::addColumn<bool>("advancedAfter");
    QTest::newRow("advanced checks basic") << false << false << "advanced" << true << true;
    QTest::newRow("unchecking basic unchecks advanced") << true << true << "basic" << false << false;
    QTest::newRow("basic alone") << false << false << "basic" << true << false;
    QTest::newRow("advanced off keeps basic") << true << true << "advanced" << true << false;
}

void TstLoggingHandler::advancedNeverWithoutBasic()
{
    QFETCH(bool, basicBefore);
    QFETCH(bool, advancedBefore);
    QFETCH(QString, clicked);
    QFETCH(bool, basicAfter);
    QFETCH(bool, advancedAfter);
    TempStores::set(Vorn::Settings::Data, BasicKey, basicBefore);
    TempStores::set(Vorn::Settings::Data, AdvancedKey, advancedBefore);
    auto handler = makeHandler();
    // Made after the handler, so it records only what the click causes, not signals from loading
    // the values.
    QSignalSpy enableSave(m_Page.get(), &PageContainer::enableSave);
    QCheckBox* box
        = clicked == QLatin1String("basic") ? m_Page->form.enableBasicLogging : m_Page->form.enableAdvancedLogging;
    // click() toggles the box and emits clicked() as a user's click does; setChecked() would leave
    // clicked() out.
    box->click();
    QCOMPARE(m_Page->form.enableBasicLogging->isChecked(), basicAfter);
    QCOMPARE(m_Page->form.enableAdvancedLogging->isChecked(), advancedAfter);
    QVERIFY(!enableSave.isEmpty());
    // One click may change both boxes and so emit more than once; the last emission decides
    // whether saving is possible.
    QVERIFY(enableSave.last().first().toBool());
}

// Three saves in a row. The counts of the basic and advanced signals go from 0 and 0, through 0
// and 1 after advanced is clicked, and stay there on the repeated save.
void TstLoggingHandler::okStoresAndTellsTheApplicationWhatChanged()
{
    TempStores::set(Vorn::Settings::Data, BasicKey, false);
    TempStores::set(Vorn::Settings::Data, XmppKey, true);
    auto handler = makeHandler();
    QSignalSpy basic(handler.get(), &Preferences::LoggingHandler::enableBasicLogging);
    QSignalSpy advanced(handler.get(), &Preferences::LoggingHandler::enableAdvancedLogging);
    // The test itself connects nothing to the application, so a count here shows that the
    // handler's news gets there without its help.
    QSignalSpy appAdvanced(app(), &Application::advancedLoggingEnabled);

    // Shown as on already: saving writes both keys and announces nothing.
    emit m_Page->saveSettings();
    // Basic was stored as false and turns true here, because the box was shown as on through the
    // XMPP key.
    QCOMPARE(TempStores::value(Vorn::Settings::Data, BasicKey).toString(), QStringLiteral("true"));
    QCOMPARE(TempStores::value(Vorn::Settings::Data, XmppKey).toString(), QStringLiteral("true"));
    QCOMPARE(TempStores::value(Vorn::Settings::Data, AdvancedKey).toString(), QStringLiteral("false"));
    QCOMPARE(basic.count(), 0);
    QCOMPARE(advanced.count(), 0);

    m_Page->form.enableAdvancedLogging->click();
    emit m_Page->saveSettings();
    QCOMPARE(TempStores::value(Vorn::Settings::Data, AdvancedKey).toString(), QStringLiteral("true"));
    QCOMPARE(basic.count(), 0);
    QCOMPARE(advanced.count(), 1);
    QCOMPARE(appAdvanced.count(), 1);
    QCOMPARE(appAdvanced.first().first().toBool(), true);

    // A second save of the same values tells nobody again.
    emit m_Page->saveSettings();
    QCOMPARE(advanced.count(), 1);
    QCOMPARE(appAdvanced.count(), 1);
}

void TstLoggingHandler::buttonsActAtOnce()
{
    auto handler = makeHandler();
    QSignalSpy cleared(app(), &Application::clearLogs);
    // In place before the click, so that the folder's file URL lands in its list, where the test
    // can read it.
    DesktopUrlCapture desktop({QStringLiteral("file")});
    m_Page->form.clearLogs->click();
    QCOMPARE(cleared.count(), 1);
    m_Page->form.openLogFolder->click();
    QCOMPARE(desktop.opened.size(), 1);
    QVERIFY(desktop.opened.first().toLocalFile().endsWith(QLatin1String("/logs")));
    // Cancel does not undo them, and nothing was stored.
    emit m_Page->cancelSettings();
    // The stores began empty, so a missing key shows that neither making the handler, nor the
    // buttons, nor cancelling wrote it.
    QVERIFY(!TempStores::contains(Vorn::Settings::Data, BasicKey));
}

// QTEST_MAIN would create a plain Qt application object, on which app() gives null and init fails.
int main(int argc, char** argv)
{
    return runInIsolatedHome<TstLoggingHandler>(argc, argv);
}

#include "tst_logging_handler.moc"
