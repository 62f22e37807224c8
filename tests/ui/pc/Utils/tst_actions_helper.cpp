/*
 * Looks up the display text of actions by id and checks it against fixed tables, then checks that
 * the texts go through translation. A data function supplies one row per id, and the test it feeds
 * asks for the text with no provider, with a provider, and with a provider in add mode. A separate
 * test installs a translator that wraps what it translates in angle brackets, so a text looked up
 * in another context would come back bare.
 */
#include "Utils/actions_helper.h"

#include "support/marking_translator.h"
#include "vorn/actions/action.h"
#include "vorn/actions/actions_provider_factory.h"
#include "vorn/actions/provider.h"

#include <QtTest>

using Vorn::Actions::Action;

class TestActionsHelper : public QObject
{
    Q_OBJECT

private slots:
    void actionText_data();
    void actionText();
    void textsAreTranslatedInTheirContext();
};

void TestActionsHelper::actionText_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("idle");
    QTest::addColumn<QString>("addMode");

    QTest::newRow("chat") << int(Action::Chat) << "Chat"
                          << "Add Chat";
    QTest::newRow("call") << int(Action::Call) << "Call"
                          << "Add Call";
    QTest::newRow("video") << int(Action::VideoCall) << "Video Call"
                           << "Add Video";
    // Without an add-mode text of their own these read the same in both modes.
    QTest::newRow("desk phone") << int(Action::CallFromPhone) << "Call from Phone"
                                << "Call from Phone";
    QTest::newRow("share") << int(Action::ShareDesktop) << "Share Desktop"
                           << "Share Desktop";
    QTest::newRow("answer") << int(Action::AnswerCall) << "Answer Call"
                            << "Answer Call";
    QTest::newRow("favourite off") << int(Action::RemoveFromFavorites) << "Remove from Favorites"
                                   << "Remove from Favorites";
    QTest::newRow("transfer") << int(Action::Transfer) << "Transfer"
                              << "Transfer";
    // Ids whose texts come from elsewhere, and ids that name nothing.
    QTest::newRow("pull call") << int(Action::PullCall) << QString() << QString();
    QTest::newRow("queues") << int(Action::Queues) << QString() << QString();
    // A default QString compares equal to an empty one, so a null and an empty text both pass in
    // the rows without a text.
    QTest::newRow("unnamed 10") << 10 << QString() << QString();
    QTest::newRow("no action") << int(Action::NoAction) << QString() << QString();
    QTest::newRow("negative") << -4 << QString() << QString();
}

void TestActionsHelper::actionText()
{
    QFETCH(int, id);
    QFETCH(QString, idle);
    QFETCH(QString, addMode);

    Vorn::Actions::ActionsProviderFactory factory(nullptr, {}, nullptr);
    QObject owner;
    Vorn::Actions::Provider* provider = factory.createActionsProvider(&owner, true);
    // For Action::Chat the three lookups give "Chat", "Chat" and "Add Chat": outside add mode,
    // having a provider changes nothing.
    QCOMPARE(Utils::ActionsHelper::getActionText(id, nullptr, false), idle);
    QCOMPARE(Utils::ActionsHelper::getActionText(id, provider, false), idle);
    QCOMPARE(Utils::ActionsHelper::getActionText(id, provider, true), addMode);
    QVERIFY(!Utils::ActionsHelper::isActionActive(id, provider));
}

void TestActionsHelper::textsAreTranslatedInTheirContext()
{
    MarkingTranslator translator("Utils::ActionsHelper");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Add mode comes from the last argument, so "Add Call" is expected even with a null provider.
    const QString call = Utils::ActionsHelper::getActionText(Action::Call, nullptr, true);
    const QString email = Utils::ActionsHelper::getActionText(Action::Email, nullptr, false);
    // Removed before the comparisons, because a failing QCOMPARE returns from the function at
    // once.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(call, QStringLiteral("<Add Call>"));
    QCOMPARE(email, QStringLiteral("<Email>"));
}

QTEST_MAIN(TestActionsHelper)
#include "tst_actions_helper.moc"
