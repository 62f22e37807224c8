// The team telephony switches: six independent keys of the user's store, read when the page opens
// and written on OK.
#include "Preferences/blf_handler.h"
#include "Preferences/page_offer.h"
#include "page_container.h"
#include "support/sim_session.h"

#include <QtTest>

#include <memory>

// Attaches a BlfHandler to a preferences form built over a settings fixture, then compares the
// check boxes with the stored keys before and after a save. Keys and boxes() are parallel lists,
// so one index names a switch in both, and the data rows carry just that number. The fixture and
// the page are made anew for each row, which keeps stored values from leaking between rows. The
// last test leaves the form aside and asks PageOffer whether a signed-in account is offered team
// telephony.
class TstBlfHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void switchesReadAndWritten_data();
    void switchesReadAndWritten();
    void freshUserSeesAllOnAndSavesAllTrue();
    void teamTelephonyOnlyWithMonitoredLines_data();
    void teamTelephonyOnlyWithMonitoredLines();

private:
    QList<QCheckBox*> boxes() const;

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<PageContainer> m_Page;
};

namespace {

// The order must match boxes(): the tests pair entry i here with box i there, so a key added or
// moved in one list needs the same change in the other.
const QStringList Keys = {
    QStringLiteral("settings/showTeamTelephonyWindow"),
    QStringLiteral("settings/teamTelephonyWindowAlwaysOnTop"),
    QStringLiteral("settings/openTeamTelephonyWindowWhenLineRings"),
    QStringLiteral("settings/bringTeamTelephonyWindowToFrontWhenRings"),
    QStringLiteral("settings/closeTeamTelephonyWindow"),
    QStringLiteral("settings/playTeamTelephonyAlert"),
};

} // namespace

void TstBlfHandler::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Page = std::make_unique<PageContainer>();
}

void TstBlfHandler::cleanup()
{
    // Reverse order of init(): the page goes while the settings fixture it was built over still
    // exists.
    m_Page.reset();
    m_Stores.reset();
}

QList<QCheckBox*> TstBlfHandler::boxes() const
{
    const Ui_preferencesForm& f = m_Page->form;
    return {f.showTeamTelephonyWindow, f.teamTelephonyWindowAlwaysOnTop, f.openTeamTelephonyWindowWhenLineRings,
        f.bringTeamTelephonyWindowToFrontWhenRings, f.closeTeamTelephonyWindow, f.playTeamTelephonyAlert};
}

void TstBlfHandler::switchesReadAndWritten_data()
{
    QTest::addColumn<int>("which");
    for (int i = 0; i < Keys.size(); ++i)
        QTest::newRow(qPrintable(Keys.at(i))) << i;
}

void TstBlfHandler::switchesReadAndWritten()
{
    QFETCH(int, which);
    // One key is stored as false and the other five stay absent. Absent reads as on, so the single
    // unchecked box shows which key it belongs to.
    SettingsStoreFixture::set(Vorn::Settings::User, Keys.at(which), false);
    Preferences::BlfHandler handler(&m_Page->form, m_Page.get());
    for (int i = 0; i < Keys.size(); ++i)
        QCOMPARE(boxes().at(i)->isChecked(), i != which);

    // Each switch stands alone: changing one leaves the others.
    boxes().at(which)->setChecked(true);
    // The modulo wraps the last switch to the first: for which = 5, next is (5 + 1) % 6 = 0.
    const int next = (which + 1) % Keys.size();
    boxes().at(next)->setChecked(false);
    for (int i = 0; i < Keys.size(); ++i)
        QCOMPARE(boxes().at(i)->isChecked(), i != next);
    handler.saveSettings();
    for (int i = 0; i < Keys.size(); ++i)
        QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, Keys.at(i)).toBool(), i != next);
}

void TstBlfHandler::freshUserSeesAllOnAndSavesAllTrue()
{
    // Cleared first, so that the checks found below must come from the handler's constructor and
    // not from the form's initial state.
    for (QCheckBox* box : boxes())
        box->setChecked(false);
    Preferences::BlfHandler handler(&m_Page->form, m_Page.get());
    for (QCheckBox* box : boxes())
        QVERIFY(box->isChecked());
    // The container connects its save to this handler itself.
    emit m_Page->saveSettings();
    // This handler was made by the test, so the page's signal does not reach it and the keys stay
    // absent until saveSettings() is called directly.
    for (const QString& key : Keys)
        QVERIFY(!SettingsStoreFixture::contains(Vorn::Settings::User, key));
    handler.saveSettings();
    // Compared as text to pin the stored form itself, which toBool() would not show.
    for (const QString& key : Keys)
        QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, key).toString(), QStringLiteral("true"));
}

void TstBlfHandler::teamTelephonyOnlyWithMonitoredLines_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<bool>("on");
    QTest::newRow("monitored lines") << SimFixtures::json("'busyLamp': {'lines': [{'id': 1, 'name': 'Ines Albrecht'}]}")
                                     << true;
    // An empty list of lines must count the same as no busyLamp entry at all.
    QTest::newRow("service, nobody monitored") << SimFixtures::json("'busyLamp': {'lines': []}") << false;
    QTest::newRow("no service") << SimFixtures::json("'displayName': 'X'") << false;
}

void TstBlfHandler::teamTelephonyOnlyWithMonitoredLines()
{
    QFETCH(QByteArray, account);
    QFETCH(bool, on);
    // A null session is a valid argument and offers nothing.
    QVERIFY(!Preferences::PageOffer::of(nullptr).teamTelephony);
    SimSession sim;
    sim.load(SimFixtures::oneAccount(account));
    sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    // The container makes this handler only then.
    QCOMPARE(Preferences::PageOffer::of(sim.session.get()).teamTelephony, on);
    sim.reset();
}

QTEST_MAIN(TstBlfHandler)
#include "tst_blf_handler.moc"
