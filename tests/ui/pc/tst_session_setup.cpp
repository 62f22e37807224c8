// The set-up of a session as a user meets it: signed in to the simulated service in the program's
// own application object with a provider configuration, the main window's scene reads that
// configuration's snapshot. A room-join link and the screen are in tst_session_link_and_screen, what
// the user's commands reach in tst_session_commands.
#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "isolated_application_main.h"
#include "session_setup_fixture.h"
#include "support/config_snapshot.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>

using namespace SessionSetup;
using ApplicationSteps::app;

class TestSessionSetup : public SessionSetupFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void cleanup() { signOut(); }

    void sceneReadsTheConfigurationSnapshot_data();
    void sceneReadsTheConfigurationSnapshot();

private:
    QVariant evaluate(const QString& expression) const;
};

QVariant TestSessionSetup::evaluate(const QString& expression) const
{
    QML::MainWindow* window = app()->mainWindow();
    QQmlExpression evaluated(window->view()->viewContext(), window->view()->rootObject(), expression);
    const QVariant value = evaluated.evaluate();
    if (evaluated.hasError())
        qWarning() << evaluated.error().toString();
    return value;
}

void TestSessionSetup::sceneReadsTheConfigurationSnapshot_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("nothing configured") << ConfigValues() << ConfigSnapshot::unconfiguredValues();

    QVariantMap presence = ConfigSnapshot::unconfiguredValues();
    presence.insert(QStringLiteral("presenceEnabled"), true);
    QTest::newRow("presence") << ConfigValues {{6, "true"}} << presence;

    // Everything on but the banner, which keeps its address and height.
    const ConfigValues all {{86, "true"}, {75, "full"}, {132, "true"}, {68, "true"}, {61, "true"}, {70, "true"},
        {6, "true"}, {395, "true"}, {63, "true"}, {128, "8000"}, {126, "true"}, {392, "false"},
        {393, "https://banner.example.org/ad"}, {394, "60"}};
    const QVariantMap allValues {{"playingFileIntoCall", true}, {"callTransferType", 3},
        {"offlineMsgIndicatorEnabled", true}, {"conferenceBridgeAutoDetect", true}, {"roomsUseQDM", true},
        {"conferenceModeratorControls", true}, {"presenceEnabled", true}, {"locationEnabled", true},
        {"projectRoomsEnabled", true}, {"voiceMailEnabled", true}, {"visualVoiceMailEnabled", true},
        {"bannerEnabled", false}, {"bannerUrl", "https://banner.example.org/ad"}, {"bannerHeight", 60}};
    QTest::newRow("everything but the banner") << all << allValues;

    // Any voice-mail number counts, a false flag's text too; the transfer type is matched exactly.
    QVariantMap exact = ConfigSnapshot::unconfiguredValues();
    exact.insert(QStringLiteral("voiceMailEnabled"), true);
    exact.insert(QStringLiteral("presenceEnabled"), false);
    QTest::newRow("voice mail 'false', transfer 'Blind'")
        << ConfigValues {{128, "false"}, {75, "Blind"}, {6, "false"}} << exact;
    QVariantMap talkFirst = ConfigSnapshot::unconfiguredValues();
    talkFirst.insert(QStringLiteral("callTransferType"), 1);
    talkFirst.insert(QStringLiteral("voiceMailEnabled"), true);
    QTest::newRow("talk-first, voice mail '0'") << ConfigValues {{75, "talk-first"}, {128, "0"}} << talkFirst;
}

void TestSessionSetup::sceneReadsTheConfigurationSnapshot()
{
    QFETCH(ConfigValues, values);
    QFETCH(QVariantMap, expected);
    signInWith(values);

    // One snapshot per session, made and owned by the session's factory.
    QML::MainWindow* window = app()->mainWindow();
    Providers::ConfigXML* snapshot = app()->factory()->configXml();
    QVERIFY(snapshot);
    QCOMPARE(snapshot->parent(), app()->factory());
    QCOMPARE(window->configXml(), static_cast<QObject*>(snapshot));

    for (const QString& name : ConfigSnapshot::propertyNames())
        QCOMPARE(evaluate(QStringLiteral("rootWindow.configXml.") + name), expected.value(name));

    // The banner takes the snapshot's values; it is off in every row.
    QQuickItem* banner = SceneItems::named(window->view()->rootObject(), QStringLiteral("banner"));
    QVERIFY(banner);
    for (const char* name : {"bannerEnabled", "bannerUrl", "bannerHeight"})
        QCOMPARE(banner->property(name), expected.value(QString::fromLatin1(name)));
    QCOMPARE(banner->height(), 0.0);

    // A contact row shows presence, and its location line, only with presence configured.
    const bool presence = expected.value(QStringLiteral("presenceEnabled")).toBool();
    QQuickItem* row = SceneItems::named(window->view()->rootObject(), QStringLiteral("contact_1"));
    QVERIFY(row->property("presence").value<QObject*>());
    QCOMPARE(row->height(), presence ? 35.0 : 28.0);
    QCOMPARE(SceneItems::named(row, QStringLiteral("presenceIcon"))->isVisible(), presence);
    QCOMPARE(SceneItems::named(row, QStringLiteral("contactLocation"))->isVisible(), presence);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSessionSetup>(argc, argv);
}

#include "tst_session_setup.moc"
