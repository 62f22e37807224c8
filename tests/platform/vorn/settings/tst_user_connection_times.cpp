/*
 * Checks how Vorn::UserConnectionTimes remembers the last connection of one account in two keys of
 * the user store. The data-driven test puts an account and a time directly into the store, reads
 * them with lastKnown(), then calls note() and expects the new time to be kept whatever was there
 * before. The second test uses only note() and lastKnown() and pins which notes are ignored and
 * which replace the stored pair. A fresh store per row comes from init() and cleanup().
 */
#include "support/settings_store_fixture.h"
#include "vorn/settings/user_connection_times.h"

#include <QtTest>

#include <memory>

using Vorn::Settings;

namespace {

const QString Account = QStringLiteral("alice@zarn.test");
const QString AccountKey = QStringLiteral("xmpp/connectedAccount");
const QString UntilKey = QStringLiteral("xmpp/connectedUntil");

QDateTime nowInSeconds()
{
    // Whole seconds, because one row writes its time with Qt::ISODate, which has no milliseconds;
    // a fraction would be lost there and the comparison with hourAgo would fail.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
}

} // namespace

// When the program last knew an XMPP account connected, kept in the user's own settings. The
// settings file is the user's to edit, so what it holds is read as untrusted: a time that bounds
// nothing reads as none, and the next time noted replaces it.
class TestUserConnectionTimes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storedTimeIsReadDefensively_data();
    void storedTimeIsReadDefensively();
    void earlierTimeDoesNotReplaceALaterOne();

private:
    std::unique_ptr<SettingsStoreFixture> m_Settings;
};

void TestUserConnectionTimes::init()
{
    // std::make_unique can't deduce a type from a braced list, so the initializer_list is named.
    m_Settings = std::make_unique<SettingsStoreFixture>(std::initializer_list<int> {Settings::User});
}

void TestUserConnectionTimes::cleanup()
{
    m_Settings.reset();
}

void TestUserConnectionTimes::storedTimeIsReadDefensively_data()
{
    const QDateTime now = nowInSeconds();
    QTest::addColumn<QString>("account");
    QTest::addColumn<QVariant>("until");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime none;
    const QDateTime hourAgo = now.addSecs(-3600);
    QTest::newRow("nothing stored") << QString() << QVariant() << none;
    QTest::newRow("an hour ago") << Account << QVariant(hourAgo.toString(Qt::ISODateWithMs)) << hourAgo;
    // The same instant with another offset: 10:00Z is written as 15:00+05:00. QDateTime compares
    // instants, so the result must equal hourAgo.
    QTest::newRow("an hour ago, another zone")
        << Account << QVariant(hourAgo.toOffsetFromUtc(5 * 3600).toString(Qt::ISODate)) << hourAgo;
    QTest::newRow("another account's") << QStringLiteral("bob@zarn.test")
                                       << QVariant(hourAgo.toString(Qt::ISODateWithMs)) << none;
    QTest::newRow("no time") << Account << QVariant() << none;
    QTest::newRow("words") << Account << QVariant(QStringLiteral("yesterday")) << none;
    QTest::newRow("no such day") << Account << QVariant(QStringLiteral("2026-02-30T10:00:00Z")) << none;
    QTest::newRow("a list") << Account << QVariant(QStringList {QStringLiteral("a"), QStringLiteral("b")}) << none;
    QTest::newRow("an hour to come") << Account << QVariant(now.addSecs(3600).toString(Qt::ISODateWithMs)) << none;
    QTest::newRow("far to come") << Account << QVariant(QStringLiteral("9999-12-31T23:59:59Z")) << none;
}

void TestUserConnectionTimes::storedTimeIsReadDefensively()
{
    QFETCH(QString, account);
    QFETCH(QVariant, until);
    QFETCH(QDateTime, expected);
    // An empty account or an invalid time in the row means that the key is left out of the store
    // altogether.
    if (!account.isEmpty())
        SettingsStoreFixture::set(Settings::User, AccountKey, account);
    if (until.isValid())
        SettingsStoreFixture::set(Settings::User, UntilKey, until);
    Vorn::UserConnectionTimes times;
    QCOMPARE(times.lastKnown(Account), expected);

    // What the store held is no time after the connection noted now: now replaces it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    times.note(Account, now);
    // This time has milliseconds, so note() must store them for the comparison to hold.
    QCOMPARE(times.lastKnown(Account), now);
    QCOMPARE(SettingsStoreFixture::value(Settings::User, AccountKey).toString(), Account);
}

void TestUserConnectionTimes::earlierTimeDoesNotReplaceALaterOne()
{
    const QDateTime now = nowInSeconds();
    Vorn::UserConnectionTimes times;
    // Of these four calls only the first may leave a trace: the second is 50 seconds earlier, the
    // third has an invalid time and the fourth no account.
    times.note(Account, now.addSecs(-10));
    times.note(Account, now.addSecs(-60));
    times.note(Account, QDateTime());
    times.note(QString(), now);
    QCOMPARE(times.lastKnown(Account), now.addSecs(-10));
    // Another account's connection replaces it: one account is kept.
    times.note(QStringLiteral("bob@zarn.test"), now.addSecs(-60));
    QCOMPARE(times.lastKnown(QStringLiteral("bob@zarn.test")), now.addSecs(-60));
    QCOMPARE(times.lastKnown(Account), QDateTime());
}

QTEST_GUILESS_MAIN(TestUserConnectionTimes)
#include "tst_user_connection_times.moc"
