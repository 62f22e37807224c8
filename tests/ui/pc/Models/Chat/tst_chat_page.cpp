// The chat page in the program's web view: the model's content loads with the page's own scripts,
// and fragments and updates reach the DOM as data. What the page asks of the world outside it is
// tst_chat_page_bridge's.
#include "support/chat_page_rig.h"

#include <QJsonDocument>
#include <QtTest>

class TestChatPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_Page.setUp(); }
    void init() { m_Page.openPage(); }
    void cleanup() { m_Page.closePage(); }
    void cleanupTestCase() { m_Page.tearDown(); }

    void pageLoadsWithItsScripts();
    void fragmentsReachTheList();
    void reloadKeepsWhatArrivesMeanwhile_data();
    void reloadKeepsWhatArrivesMeanwhile();
    void hostileTextStaysText();
    void namesAndTransferUpdates();

private:
    ChatPageRig m_Page;
};

void TestChatPage::pageLoadsWithItsScripts()
{
    QCOMPARE(m_Page.dom(QStringLiteral("typeof addMessage + ',' + typeof progressBarOffset")),
        QStringLiteral("\"function,function\""));
    QCOMPARE(m_Page.dom(QStringLiteral("pageGeneration()")), QString::number(m_Page.model()->pageGeneration()));
    // The filled style sheet is in force.
    QCOMPARE(m_Page.dom(QStringLiteral("getComputedStyle(document.body).marginTop")), QStringLiteral("\"0px\""));
}

void TestChatPage::fragmentsReachTheList()
{
    QMetaObject::invokeMethod(m_Page.model(), "participantAdded", Q_ARG(QStringList, {"Anna"}), Q_ARG(bool, true));
    QMetaObject::invokeMethod(m_Page.model(), "onRoomClosed");
    m_Page.model()->onShowAddUsersInfo();
    QCOMPARE(m_Page.dom(QStringLiteral("Array.from(document.querySelectorAll('#messagelist .system_msg')).map(e => "
                                       "e.textContent)")),
        QStringLiteral("[\"Drag and drop contacts from the contact list to add them as participants to this chat.\","
                       "\"In chat: Anna\",\"Your share has been closed.\"]"));
}

void TestChatPage::reloadKeepsWhatArrivesMeanwhile_data()
{
    QTest::addColumn<bool>("newStyle");
    QTest::addColumn<int>("contents");
    QTest::addColumn<bool>("sameDocument");

    // Another content with the same head goes into the loaded page's list, also one that comes
    // while the page takes in the one before; another style sheet is a new document.
    QTest::newRow("new content") << false << 1 << true;
    QTest::newRow("two new contents at once") << false << 2 << true;
    QTest::newRow("new style sheet") << true << 1 << false;
}

void TestChatPage::reloadKeepsWhatArrivesMeanwhile()
{
    QFETCH(bool, newStyle);
    QFETCH(int, contents);
    QFETCH(bool, sameDocument);

    m_Page.model()->onShowAddUsersInfo();
    QCOMPARE(
        m_Page.dom(QStringLiteral("(window.kept = 1, document.querySelectorAll('#messagelist .system_msg').length)")),
        QStringLiteral("1"));
    const int before = m_Page.model()->pageGeneration();
    if (newStyle)
        m_Page.style().invertAll();
    else
        QMetaObject::invokeMethod(m_Page.model(), "modelReset");
    // The second comes before the page has said that it holds the first.
    if (contents == 2)
        QMetaObject::invokeMethod(m_Page.model(), "modelReset");
    // Arrives while the new content loads.
    QMetaObject::invokeMethod(m_Page.model(), "participantAdded", Q_ARG(QStringList, {"Bo"}), Q_ARG(bool, true));
    QMetaObject::invokeMethod(m_Page.model(), "onRoomClosed");
    QVERIFY(!m_Page.model()->isPageLoaded());
    QVERIFY(m_Page.waitForLoad());
    QCOMPARE(m_Page.model()->pageGeneration(), before + contents);
    QCOMPARE(m_Page.dom(QStringLiteral("pageGeneration()")), QString::number(before + contents));
    QCOMPARE(m_Page.dom(QStringLiteral("Array.from(document.querySelectorAll('#messagelist .system_msg')).map(e => "
                                       "e.textContent)")),
        QStringLiteral("[\"In chat: Bo\",\"Your share has been closed.\"]"));
    QCOMPARE(m_Page.dom(QStringLiteral("typeof window.kept")),
        sameDocument ? QStringLiteral("\"number\"") : QStringLiteral("\"undefined\""));
    // The style sheet in force is the content's.
    QCOMPARE(m_Page.dom(QStringLiteral("getComputedStyle(document.body).backgroundColor")),
        newStyle ? QStringLiteral("\"rgb(0, 0, 0)\"") : QStringLiteral("\"rgb(255, 255, 255)\""));
    if (newStyle)
        m_Page.style().setDefaults();
}

void TestChatPage::hostileTextStaysText()
{
    const QString hostile = QStringLiteral("<img src=x onerror=\"document.title='pwned'\"><script>x()</script>");
    QMetaObject::invokeMethod(m_Page.model(), "participantAdded", Q_ARG(QStringList, {hostile}), Q_ARG(bool, true));
    QCOMPARE(m_Page.dom(QStringLiteral("document.querySelectorAll('#messagelist img, #messagelist script').length")),
        QStringLiteral("0"));
    QCOMPARE(m_Page.dom(QStringLiteral("document.querySelector('#messagelist .system_msg').textContent")),
        QString::fromUtf8(QJsonDocument::fromVariant(QVariantList {QStringLiteral("In chat: ") + hostile})
                              .toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1));
}

void TestChatPage::namesAndTransferUpdates()
{
    // A sender label and a transfer entry as the model draws them; the updates come as data.
    emit m_Page.model()->entryAdded(
        QStringLiteral("<span class='sender annaexamplecom'>anna@example.com</span>"
                       "<div class='filetransfer' id='filetransfer-t1'><img class='progressbar' "
                       "id='progressbar-t1' /><span id='ft_loaded-t1'>0</span></div>"));
    QMetaObject::invokeMethod(
        m_Page.model(), "participantNameChanged", Q_ARG(QString, "anna@example.com"), Q_ARG(QString, "<b>Anna</b>"));
    QCOMPARE(m_Page.dom(QStringLiteral("document.querySelector('.sender').innerHTML")),
        QStringLiteral("\"&lt;b&gt;Anna&lt;/b&gt;\""));
    emit m_Page.model()->progressChanged(QStringLiteral("t1"), 50, QStringLiteral("<i>1 KB</i>"));
    QCOMPARE(m_Page.dom(QStringLiteral("document.getElementById('progressbar-t1').style.backgroundPosition + '|' + "
                                       "document.getElementById('ft_loaded-t1').innerHTML")),
        QStringLiteral("\"-25px 0px|&lt;i&gt;1 KB&lt;/i&gt;\""));
    emit m_Page.model()->stateChanged(QStringLiteral("t1"), QStringLiteral("<div class='filedetails'>File sent</div>"));
    QCOMPARE(m_Page.dom(QStringLiteral("document.getElementById('filetransfer-t1').textContent")),
        QStringLiteral("\"File sent\""));
}

QTEST_MAIN(TestChatPage)
#include "tst_chat_page.moc"
