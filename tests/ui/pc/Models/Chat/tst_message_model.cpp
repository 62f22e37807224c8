/*
 * Drives MessageModel without a web view: the tests call its slots by name, report page loads
 * themselves and read what would reach the page from signal spies. The rule behind most of them is
 * that fragments are sent at once to a loaded page and otherwise wait until the load of the
 * current content is reported and the event loop has run. Each new content gets a higher
 * generation number, by which late reports of an earlier load are told apart. Other tests cover
 * the notice texts, names, typing text, style changes and file names for saving.
 */
#include "Models/Chat/message_model.h"
#include "libqml/utils/style.h"
#include "support/temp_xdg_dirs.h"
#include "support/theme_resources.h"
#include "vorn/contacts/contacts.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/settings/settings.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Models::Chat::MessageModel;

namespace {

// The notice tests compare from this opening tag on, so the text has to follow it directly.
const QString NoticeStart = QStringLiteral("<div class='system_msg'>");

// The contacts pointer is null, so a name can come only from what a test passes in; otherwise the
// address is shown. The caller owns the model, which goes away at the end of the test.
std::unique_ptr<MessageModel> makeModel(bool linksEnabled = true)
{
    return std::make_unique<MessageModel>(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), linksEnabled);
}

// What the model handed to the page, fragment by fragment.
QStringList fragments(const QSignalSpy& spy)
{
    QStringList list;
    for (const QList<QVariant>& arguments : spy)
        list << arguments.at(0).toString();
    return list;
}

// Stands in for the web view's report of a finished load. The model takes the report in later,
// from the event loop, so the helper has to wait. The QTRY macro leaves by a plain return on
// failure, which is why this function must return void.
void loadPage(MessageModel& model)
{
    model.pageLoadFinished(model.pageGeneration());
    QTRY_VERIFY(model.isPageLoaded());
}

} // namespace

class TestMessageModel : public QObject
{
    Q_OBJECT

private slots:
    void pageSkeleton();
    void maxMessageLengthFromInstallation();
    void fragmentsWaitForTheLoad();
    void reloadWithMessagesArriving();
    void loadOfEarlierContentReleasesNothing();
    void notices_data();
    void notices();
    void noticeWithoutNames();
    void roomClosingMinutes_data();
    void roomClosingMinutes();
    void sharerChange();
    void typers_data();
    void typers();
    void namesReachThePage();
    void roomSenderGoesByNickname();
    void styleChangeRedrawsThePage();
    void defaultSaveName_data();
    void defaultSaveName();

private:
    // As a member it is built before the first slot runs and destroyed after the last one, so all
    // tests share it.
    TempXdgDirs m_Dirs;
};

void TestMessageModel::pageSkeleton()
{
    auto model = makeModel();
    const QString html = model->htmlContent();
    QVERIFY(html.startsWith(QLatin1String("<html><head>")));
    QVERIFY(html.contains(QLatin1String("src='qrc:/windows/CommunicationsWindow/Chat/progressbar.js'")));
    QVERIFY(html.contains(QLatin1String("src='qrc:/windows/CommunicationsWindow/Chat/chat.js'")));
    // Both names were found above, so indexOf cannot return -1 here and the comparison really
    // shows the order of the scripts.
    QVERIFY(html.indexOf(QLatin1String("progressbar.js")) < html.indexOf(QLatin1String("chat.js")));
    QVERIFY(html.contains(QLatin1String("Content-Security-Policy")));
    // The generation is written into the page itself, so the content carries the same number the
    // model compares load reports with.
    QVERIFY(html.endsWith(QStringLiteral("</head>\n<body><div id='messagelist' data-generation='%1'></div></body>")
                              .arg(model->pageGeneration())));
    QVERIFY(!model->isPageLoaded());
    QCOMPARE(model->typingNotification(), QString());
    QVERIFY(model->lastMessageReceived().isNull());
    QVERIFY(model->bridge());
}

// A model is built anew after each change, so the test does not ask a living model to follow the
// setting. Without the key the length is 0; removing it also keeps the 240 from the tests that run
// later.
void TestMessageModel::maxMessageLengthFromInstallation()
{
    Vorn::Settings settings(Vorn::Settings::Installation);
    settings.setValue(QStringLiteral("chat/maxMessageLength"), 240);
    QCOMPARE(makeModel()->maxMessageLength(), 240);
    settings.remove(QStringLiteral("chat/maxMessageLength"));
    QCOMPARE(makeModel()->maxMessageLength(), 0);
}

void TestMessageModel::fragmentsWaitForTheLoad()
{
    auto model = makeModel();
    // The signal is looked up by this text at run time, so the compiler does not notice when its
    // name or parameter types change.
    QSignalSpy added(model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    // The slots are called by name through the meta-object. Model and test live in the same
    // thread, so the call is direct and its effect can be checked on the next line.
    QMetaObject::invokeMethod(model.get(), "participantAdded", Q_ARG(QStringList, {"Anna"}), Q_ARG(bool, false));
    QMetaObject::invokeMethod(model.get(), "onRoomClosed");
    model->onShowAddUsersInfo();
    QCOMPARE(added.count(), 0);

    // Only once the web view's load handling has returned.
    model->pageLoadFinished();
    QCOMPARE(added.count(), 0);
    QTRY_COMPARE(added.count(), 3);
    const QStringList shown = fragments(added);
    // The add-users information was asked for last but must come out first; the other two keep the
    // order in which they arrived.
    QVERIFY(shown.at(0).contains(QLatin1String("Drag and drop contacts")));
    QVERIFY(shown.at(1).contains(QLatin1String("<bdi>Anna</bdi> joined chat")));
    QVERIFY(shown.at(2).contains(QLatin1String("Your share has been closed.")));
    // During the release even the add-users information has false here: it already leads the
    // queue, so appending gives the right order.
    for (const QList<QVariant>& arguments : added)
        QCOMPARE(arguments.at(1).toBool(), false);

    // Loaded: straight to the page; the add-users information goes to its top.
    model->onShowAddUsersInfo();
    QCOMPARE(added.count(), 4);
    QCOMPARE(added.last().at(1).toBool(), true);
}

void TestMessageModel::reloadWithMessagesArriving()
{
    auto model = makeModel();
    loadPage(*model);
    QSignalSpy added(model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy changed(model.get(), SIGNAL(htmlChanged()));
    const int before = model->pageGeneration();

    // A new content is a new load: what arrives meanwhile waits for it instead of going to a page
    // that is about to be replaced.
    QMetaObject::invokeMethod(model.get(), "modelReset");
    QCOMPARE(changed.count(), 1);
    // The generation goes up by exactly one with the reset and htmlChanged is sent once, so one
    // reset means one new load.
    QCOMPARE(model->pageGeneration(), before + 1);
    QVERIFY(!model->isPageLoaded());
    QMetaObject::invokeMethod(model.get(), "onRoomIsClosing", Q_ARG(unsigned, 120u));
    QMetaObject::invokeMethod(model.get(), "onRoomClosed");
    QCOMPARE(added.count(), 0);

    loadPage(*model);
    // No further waiting is needed: once the model counts as loaded, the queue has already been
    // sent. What was queued after the reset survives, and 120 seconds become 2 minutes.
    QCOMPARE(added.count(), 2);
    QVERIFY(fragments(added).at(0).contains(QLatin1String("close in 2 minute(s)")));
    QVERIFY(fragments(added).at(1).contains(QLatin1String("has been closed")));
}

// Three late or outdated reports are played through here and in no case may the waiting notice
// come out: a report with an old generation, one overtaken by a reset before the event loop ran,
// and finally a proper load after the queue was dropped.
void TestMessageModel::loadOfEarlierContentReleasesNothing()
{
    auto model = makeModel();
    const int first = model->pageGeneration();
    QMetaObject::invokeMethod(model.get(), "modelReset");
    QSignalSpy added(model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QMetaObject::invokeMethod(model.get(), "onRoomClosed");

    // The web view reports the end of the first content's load after the second was set.
    model->pageLoadFinished(first);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QVERIFY(!model->isPageLoaded());
    QCOMPARE(added.count(), 0);

    // Also a load that was scheduled before the content changed again.
    model->pageLoadFinished();
    QMetaObject::invokeMethod(model.get(), "modelReset");
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QVERIFY(!model->isPageLoaded());

    loadPage(*model);
    QCOMPARE(added.count(), 0); // the rebuild dropped the queue; the notice was not a message
}

// Each row names a slot, its arguments and the beginning of the notice. Only the beginning is
// given, since notices() checks the start and the closing tag but not what lies between, hence the
// trailing spaces.
void TestMessageModel::notices_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("text");

    // Used as a name in many rows, to show that each kind of notice escapes names itself. The bdi
    // tags around a name are the model's own and must stay markup.
    const QString hostile = QStringLiteral("<img src=x onerror='alert(1)'>");
    const QString escaped = QStringLiteral("&lt;img src=x onerror=&#39;alert(1)&#39;&gt;");
    QTest::newRow("initial list")
        << QByteArray("participantAdded") << QVariantList {QStringList {"Anna", hostile, "Carl"}, true}
        << QStringLiteral("In chat: <bdi>Anna</bdi>, <bdi>%1</bdi>, <bdi>Carl</bdi>").arg(escaped);
    // With false as second argument the notice starts with the first name only, though two are
    // passed, and still just one fragment is sent. With true, as in the row before, the names are
    // listed together.
    QTest::newRow("joined") << QByteArray("participantAdded") << QVariantList {QStringList {hostile, "B"}, false}
                            << QStringLiteral("<bdi>%1</bdi> joined chat ").arg(escaped);
    QTest::newRow("guest pending") << QByteArray("participantGuestPending") << QVariantList {"g1", hostile}
                                   << QStringLiteral("<bdi>%1</bdi> has requested to join your room ").arg(escaped);
    // The affiliations and leave reasons as the participants object sends them.
    using Participant = Vorn::Data::CommsSessionParticipant;
    // Affiliation and reason choose the wording together. A normal leave reads as a declined
    // request for a pending guest, as leaving the room for a member and as leaving the chat
    // without affiliation. The enum values are cast because the slot takes plain integers.
    QTest::newRow("declined")
        << QByteArray("participantRemoved")
        << QVariantList {hostile, int(Participant::GuestPending), int(Participant::LeaveNormal)}
        << QStringLiteral("<bdi>%1</bdi>'s request to join your room has been declined ").arg(escaped);
    QTest::newRow("member dismissed") << QByteArray("participantRemoved")
                                      << QVariantList {"Bo", int(Participant::Member), int(Participant::LeaveKicked)}
                                      << QStringLiteral("<bdi>Bo</bdi> has been dismissed ");
    // Being kicked reads the same for member, moderator and guest, so the affiliation must not
    // matter for that reason.
    QTest::newRow("moderator dismissed") << QByteArray("participantRemoved")
                                         << QVariantList {"Bo", int(Participant::Admin), int(Participant::LeaveKicked)}
                                         << QStringLiteral("<bdi>Bo</bdi> has been dismissed ");
    QTest::newRow("guest dismissed") << QByteArray("participantRemoved")
                                     << QVariantList {"Bo", int(Participant::Guest), int(Participant::LeaveKicked)}
                                     << QStringLiteral("<bdi>Bo</bdi> has been dismissed ");
    QTest::newRow("member banned") << QByteArray("participantRemoved")
                                   << QVariantList {"Bo", int(Participant::Member), int(Participant::LeaveBanned)}
                                   << QStringLiteral("<bdi>Bo</bdi> has been banned ");
    QTest::newRow("member left room") << QByteArray("participantRemoved")
                                      << QVariantList {"Bo", int(Participant::Member), int(Participant::LeaveNormal)}
                                      << QStringLiteral("<bdi>Bo</bdi> has left the room ");
    QTest::newRow("left chat") << QByteArray("participantRemoved")
                               << QVariantList {"Bo", int(Participant::NoAffiliation), int(Participant::LeaveNormal)}
                               << QStringLiteral("<bdi>Bo</bdi> has left chat ");
    QTest::newRow("guest accepted") << QByteArray("guestParticipantAccepted") << QVariantList {hostile}
                                    << QStringLiteral("<bdi>%1</bdi> has joined your room ").arg(escaped);
    // A share name made of the same word twice is shortened to one word; the next row shows that
    // two different words stay as they are.
    QTest::newRow("joined share, two halves") << QByteArray("participantJoinedShare") << QVariantList {"Anna Anna"}
                                              << QStringLiteral("<bdi>Anna</bdi> joined Desktop Share ");
    QTest::newRow("left share, two different words") << QByteArray("participantLeftShare") << QVariantList {"Anna Berg"}
                                                     << QStringLiteral("<bdi>Anna Berg</bdi> left Desktop Share ");
    QTest::newRow("share, hostile") << QByteArray("participantJoinedShare") << QVariantList {hostile}
                                    << QStringLiteral("<bdi>%1</bdi> joined Desktop Share ").arg(escaped);
}

// Calls the slot named in the row on a loaded page, where the fragment is sent directly, so the
// count can be checked without waiting.
void TestMessageModel::notices()
{
    QFETCH(QByteArray, slot);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, text);

    auto model = makeModel();
    loadPage(*model);
    QSignalSpy added(model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QSignalSpy incoming(model.get(), SIGNAL(incomingMessage()));
    bool invoked = false;
    // The shape of the arguments selects the call, as Q_ARG needs its types at compile time. The
    // string list has to be tested before the count of two, because that row also has two
    // arguments and would otherwise go out as two strings. A row with a new shape needs its own
    // branch.
    if (arguments.size() == 1)
        invoked = QMetaObject::invokeMethod(model.get(), slot, Q_ARG(QString, arguments.at(0).toString()));
    else if (arguments.at(0).type() == QVariant::StringList)
        invoked = QMetaObject::invokeMethod(model.get(), slot, Q_ARG(QStringList, arguments.at(0).toStringList()),
            Q_ARG(bool, arguments.at(1).toBool()));
    else if (arguments.size() == 2)
        invoked = QMetaObject::invokeMethod(
            model.get(), slot, Q_ARG(QString, arguments.at(0).toString()), Q_ARG(QString, arguments.at(1).toString()));
    else
        invoked = QMetaObject::invokeMethod(model.get(), slot, Q_ARG(QString, arguments.at(0).toString()),
            Q_ARG(int, arguments.at(1).toInt()), Q_ARG(int, arguments.at(2).toInt()));
    // invokeMethod returns false when no slot fits the name and types, so a misspelt row fails
    // here and not with a puzzling count of 0.
    QVERIFY(invoked);
    QCOMPARE(added.count(), 1);
    // A notice is not a message, so it must not be announced as an incoming one.
    QCOMPARE(incoming.count(), 0);
    const QString fragment = added.first().at(0).toString();
    QVERIFY2(fragment.startsWith(NoticeStart + text), qPrintable(fragment));
    QVERIFY(fragment.endsWith(QLatin1String("</div>")));
}

// An empty list gives no fragment at all, whichever value the flag has, so no notice without a
// name appears.
void TestMessageModel::noticeWithoutNames()
{
    auto model = makeModel();
    loadPage(*model);
    QSignalSpy added(model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QMetaObject::invokeMethod(model.get(), "participantAdded", Q_ARG(QStringList, {}), Q_ARG(bool, true));
    QMetaObject::invokeMethod(model.get(), "participantAdded", Q_ARG(QStringList, {}), Q_ARG(bool, false));
    QCOMPARE(added.count(), 0);
}

// Seconds are divided by 60 and the rest is dropped: 119 gives 1, and 59 gives 0 instead of being
// rounded up.
void TestMessageModel::roomClosingMinutes_data()
{
    QTest::addColumn<unsigned>("seconds");
    QTest::addColumn<int>("minutes");
    QTest::newRow("119 s") << 119u << 1;
    QTest::newRow("59 s") << 59u << 0;
    QTest::newRow("600 s") << 600u << 10;
}

void TestMessageModel::roomClosingMinutes()
{
    QFETCH(unsigned, seconds);
    QFETCH(int, minutes);
    auto model = makeModel();
    loadPage(*model);
    QSignalSpy added(model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QMetaObject::invokeMethod(model.get(), "onRoomIsClosing", Q_ARG(unsigned, seconds));
    QCOMPARE(added.count(), 1);
    // Unlike in notices(), the whole fragment is compared, so nothing may stand between the
    // sentence and the closing tag.
    QCOMPARE(added.first().at(0).toString(),
        NoticeStart
            + QStringLiteral("Your share will close in %1 minute(s) due to inactivity unless you continue using the "
                             "share before that.</div>")
                  .arg(minutes));
}

// The first argument is the sharer who stops, the second the one who starts, and the notices come
// in that order. The doubled name is shortened here as well.
void TestMessageModel::sharerChange()
{
    auto model = makeModel();
    loadPage(*model);
    QSignalSpy added(model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    QMetaObject::invokeMethod(model.get(), "onCurrentSharerChanged", Q_ARG(QString, "Anna Anna"), Q_ARG(QString, "Bo"));
    QCOMPARE(added.count(), 2);
    QVERIFY(fragments(added).at(0).startsWith(NoticeStart + QStringLiteral("<bdi>Anna</bdi>'s share stopped ")));
    QVERIFY(fragments(added).at(1).startsWith(NoticeStart + QStringLiteral("<bdi>Bo</bdi>'s share started ")));
    // An empty previous sharer has no stop notice, so the count rises by one, from 2 to 3.
    QMetaObject::invokeMethod(model.get(), "onCurrentSharerChanged", Q_ARG(QString, ""), Q_ARG(QString, "Bo"));
    QCOMPARE(added.count(), 3);
}

void TestMessageModel::typers_data()
{
    QTest::addColumn<QStringList>("typers");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList() << QString();
    // Each name set apart (first-strong isolate ... pop directional isolate).
    const auto isolated = [](const char* name) { return QChar(0x2068) + QString::fromUtf8(name) + QChar(0x2069); };
    QTest::newRow("one") << QStringList {"ANNA@example.com"} << isolated("Anna Berg") + QStringLiteral(" is typing...");
    // Addresses match names regardless of case: the capitals still find the name stored under the
    // lower-case address. A typer without a name is shown by its address in lower case.
    QTest::newRow("two, one unnamed") << QStringList {"ANNA@example.com", "Carl@Example.com"}
                                      << isolated("Anna Berg") + QStringLiteral(", ") + isolated("carl@example.com")
            + QStringLiteral(" are typing...");
}

void TestMessageModel::typers()
{
    QFETCH(QStringList, typers);
    QFETCH(QString, text);
    auto model = makeModel();
    QMetaObject::invokeMethod(
        model.get(), "participantNameChanged", Q_ARG(QString, "anna@example.com"), Q_ARG(QString, "Anna Berg"));
    // Sets a text first, so that the row without typers has something to clear and its signal
    // marks a real change. The spy is created afterwards and does not count this call. No page is
    // loaded, as the typing text does not depend on one.
    QMetaObject::invokeMethod(model.get(), "typersChanged", Q_ARG(QStringList, {"someone"}));
    QSignalSpy changed(model.get(), SIGNAL(typingNotificationChanged()));
    QMetaObject::invokeMethod(model.get(), "typersChanged", Q_ARG(QStringList, typers));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->typingNotification(), text);
}

// Names take another way than fragments: the signal goes out at once even before a load, and the
// load then repeats it, which makes 1 and then 2 emissions.
void TestMessageModel::namesReachThePage()
{
    auto model = makeModel();
    QSignalSpy names(model.get(), SIGNAL(contactNameChanged(QVariant, QVariant)));
    QMetaObject::invokeMethod(
        model.get(), "participantNameChanged", Q_ARG(QString, "anna.berg@example.com"), Q_ARG(QString, "<b>Anna</b>"));
    QCOMPARE(names.count(), 1);
    // The key is the address without its dots and at sign, so the page must form its own keys in
    // the same way to find the contact.
    QCOMPARE(names.first().at(0).toString(), QStringLiteral("annabergexamplecom"));
    // The page sets it as text.
    QCOMPARE(names.first().at(1).toString(), QStringLiteral("<b>Anna</b>"));

    // A new load tells the page every name again.
    loadPage(*model);
    QCOMPARE(names.count(), 2);
    QCOMPARE(names.last().at(0).toString(), QStringLiteral("annabergexamplecom"));
}

void TestMessageModel::roomSenderGoesByNickname()
{
    using Vorn::Data::Message::Data;
    auto model = makeModel();
    // chat is declared after model and so destroyed before it; the model outlives its source here.
    Vorn::Models::ChatModel chat;
    model->setSourceModel(&chat);
    // The page must be loaded before messages are appended, or they would wait in the queue and
    // the counts below would be 0.
    loadPage(*model);
    QSignalSpy added(model.get(), SIGNAL(entryAdded(QVariant, QVariant)));
    // A room occupant nobody has named is shown by the nickname the line came with, as text;
    // without one, by its address.
    const struct
    {
        QString sender;
        QString nick;
        QString shown;
    } lines[] = {
        {QStringLiteral("den@rooms.example.net/bo"), QStringLiteral("<b>Bo</b>"),
            QStringLiteral("&lt;b&gt;Bo&lt;/b&gt;")},
        {QStringLiteral("den@rooms.example.net/cy"), QString(), QStringLiteral("den@rooms.example.net/cy")},
    };
    for (const auto& line : lines) {
        // The first argument contains the sender's address too, so the later search for the
        // address also fails if this text gets into the fragment unchanged.
        Data message(line.sender + QStringLiteral("-1"), Data::Incoming, QDateTime::currentDateTime(), line.sender,
            QStringLiteral("hi"), 0);
        message.setSenderName(line.nick);
        message.setIsFirstMessage(true);
        // Emptied in each round, so that the count and first() refer to the message just appended.
        added.clear();
        chat.appendMessage(message);
        QCOMPARE(added.count(), 1);
        const QString fragment = added.first().at(0).toString();
        // The tag end before the name and the closing span after it make sure the name is the
        // whole text of the element, not a part of it.
        QVERIFY2(fragment.contains(QStringLiteral("'>%1</span>").arg(line.shown)), qPrintable(fragment));
        // Only with a nickname must the address be absent; without one it is the very text
        // expected.
        if (!line.nick.isEmpty())
            QVERIFY2(!fragment.contains(line.sender), qPrintable(fragment));
    }
}

void TestMessageModel::styleChangeRedrawsThePage()
{
    // The theme must be registered before the Style object is created, which is why this is
    // verified first.
    ThemeResources theme;
    QVERIFY(theme.registered);
    QML::Style style;
    auto model = makeModel();
    QVERIFY(model->htmlContent().contains(QLatin1String(".filetransfer")));
    // No doubled percent sign may be left in the page: the style sheet's placeholders have to be
    // filled in.
    QVERIFY(!model->htmlContent().contains(QLatin1String("%%")));
    // The colour must be absent now, or finding it at the end would prove nothing.
    QVERIFY(!model->htmlContent().contains(QLatin1String("#123456")));
    const int before = model->pageGeneration();
    QSignalSpy changed(model.get(), SIGNAL(htmlChanged()));
    // The model was never given this Style object, so the change has to reach it by itself. The
    // checks ask for at least one redraw, not exactly one, so several signals for one change are
    // allowed.
    style.setColor(QStringLiteral("whiteBackground"), QStringLiteral("#123456"));
    QVERIFY(changed.count() >= 1);
    QVERIFY(model->pageGeneration() > before);
    QVERIFY(model->htmlContent().contains(QLatin1String("#123456")));
}

// The name is cut to its last part, with slash and backslash both counting as separators. Then
// leading dots go, and a launcher gets a further ending: ../../.bashrc becomes .bashrc and then
// bashrc, while mail.desktop becomes mail.desktop.txt. If nothing is left, as for two dots or a
// trailing slash, the result is empty and the caller has to deal with that.
void TestMessageModel::defaultSaveName_data()
{
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("saveName");
    QTest::newRow("plain") << "report.pdf"
                           << "report.pdf";
    // Never hidden, never a file the desktop reads or runs by its name.
    QTest::newRow("relative path") << "../../.bashrc"
                                   << "bashrc";
    QTest::newRow("launcher") << "mail.desktop"
                              << "mail.desktop.txt";
    QTest::newRow("absolute path") << "/etc/passwd"
                                   << "passwd";
    QTest::newRow("windows path") << "C:\\Users\\anna\\notes.txt"
                                  << "notes.txt";
    QTest::newRow("only a parent") << ".."
                                   << "";
    QTest::newRow("ends in a slash") << "dir/"
                                     << "";
}

void TestMessageModel::defaultSaveName()
{
    QFETCH(QString, senderName);
    QFETCH(QString, saveName);
    // Called on the class, without a model, so the result depends on the sender's file name alone.
    QCOMPARE(MessageModel::defaultSaveName(senderName), saveName);
}

// Creates an application object, whose event loop the waiting macros and qWait need in order to
// deliver the delayed load handling.
QTEST_MAIN(TestMessageModel)
#include "tst_message_model.moc"
