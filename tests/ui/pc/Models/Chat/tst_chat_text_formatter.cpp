#include "Models/Chat/chat_text_formatter.h"

#include <QtTest>

using Models::Chat::ChatTextFormatter;

class TestChatTextFormatter : public QObject
{
    Q_OBJECT

private slots:
    void toHtml_data();
    void toHtml();
    void linksDisabledOnlyEscape();
    void emoticonsOnlyBetweenLinks();
    void classId_data();
    void classId();
};

void TestChatTextFormatter::toHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    QTest::newRow("plain") << "hello"
                           << "hello";
    QTest::newRow("markup typed") << "<b>bold</b> & \"q\" 'a'"
                                  << "&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot; &#39;a&#39;";
    QTest::newRow("script") << "<script>alert(1)</script>"
                            << "&lt;script&gt;alert(1)&lt;/script&gt;";
    QTest::newRow("line feeds") << "one\ntwo\n"
                                << "one<br/>two<br/>";
    QTest::newRow("http")
        << "see http://example.com/a?b=1&c=2 now"
        << "see <a href=\"http://example.com/a?b=1&amp;c=2\">http://example.com/a?b=1&amp;c=2</a> now";
    QTest::newRow("https") << "https://example.org/"
                           << "<a href=\"https://example.org/\">https://example.org/</a>";
    QTest::newRow("www as http") << "at www.example.com."
                                 << "at <a href=\"http://www.example.com\">www.example.com</a>.";
    QTest::newRow("same url twice") << "http://a.io/x and http://a.io/x"
                                    << "<a href=\"http://a.io/x\">http://a.io/x</a> and <a "
                                       "href=\"http://a.io/x\">http://a.io/x</a>";
    QTest::newRow("url prefix of a longer url")
        << "http://a.io/x http://a.io/xy"
        << "<a href=\"http://a.io/x\">http://a.io/x</a> <a href=\"http://a.io/xy\">http://a.io/xy</a>";
    QTest::newRow("closing curly quote") << QString::fromUtf8(
        "\u201chttp://a.io/p\u201d") << QString::fromUtf8("\u201c<a href=\"http://a.io/p\">http://a.io/p</a>\u201d");
    QTest::newRow("markup after url") << "http://a.io/<b>x</b>"
                                      << "<a href=\"http://a.io/\">http://a.io/</a>&lt;b&gt;x&lt;/b&gt;";
    QTest::newRow("quote inside url: no link") << "http://a.io/\"onmouseover=\"x"
                                               << "http://a.io/&quot;onmouseover=&quot;x";
    QTest::newRow("javascript scheme") << "javascript://%0aalert(1)"
                                       << "javascript://%0aalert(1)";
    QTest::newRow("file scheme") << "file:///etc/passwd"
                                 << "file:///etc/passwd";
    QTest::newRow("ftp scheme") << "ftp://host.example/file"
                                << "ftp://host.example/file";
    QTest::newRow("host and path without scheme") << "example.com/page"
                                                  << "example.com/page";
    QTest::newRow("email") << "mail bob.smith+x@example.co.uk please"
                           << "mail <a href=\"mailto:bob.smith+x@example.co.uk\">bob.smith+x@example.co.uk</a> "
                              "please";
    QTest::newRow("email in capitals") << "BOB@EXAMPLE.COM"
                                       << "<a href=\"mailto:BOB@EXAMPLE.COM\">BOB@EXAMPLE.COM</a>";
    QTest::newRow("email then url")
        << "a@b.com http://c.io/"
        << "<a href=\"mailto:a@b.com\">a@b.com</a> <a href=\"http://c.io/\">http://c.io/</a>";
    QTest::newRow("address inside url stays in it") << "http://user@host.com/x"
                                                    << "<a href=\"http://user@host.com/x\">http://user@host.com/x</a>";
    QTest::newRow("no blank added after email") << "a@b.com."
                                                << "<a href=\"mailto:a@b.com\">a@b.com</a>.";
    QTest::newRow("url then markup on next line") << "http://a.io/\n<i>"
                                                  << "<a href=\"http://a.io/\">http://a.io/</a><br/>&lt;i&gt;";
    QTest::newRow("empty") << ""
                           << "";
}

void TestChatTextFormatter::toHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(ChatTextFormatter::toHtml(text, true), html);
}

void TestChatTextFormatter::linksDisabledOnlyEscape()
{
    QCOMPARE(ChatTextFormatter::toHtml(QStringLiteral("http://a.io/ <b> a@b.com\n"), false),
        QStringLiteral("http://a.io/ &lt;b&gt; a@b.com<br/>"));
}

void TestChatTextFormatter::emoticonsOnlyBetweenLinks()
{
    // ":/" is an emoticon of many lists; it must not break "http://".
    ChatTextFormatter::Emoticons emoticons;
    emoticons.toIds = [](QString text) { return text.replace(QStringLiteral(":/"), QStringLiteral("SMILEY1")); };
    emoticons.toImages = [](QString html) {
        return html.replace(
            QStringLiteral("SMILEY1"), QStringLiteral("<img src='qrc:/s/1.png' width='16' height='16'/>"));
    };
    QCOMPARE(ChatTextFormatter::toHtml(QStringLiteral("hm :/ http://a.io/x <:/>"), true, emoticons),
        QStringLiteral(
            "hm <img src='qrc:/s/1.png' width='16' height='16'/> <a href=\"http://a.io/x\">http://a.io/x</a> "
            "&lt;<img src='qrc:/s/1.png' width='16' height='16'/>&gt;"));
}

void TestChatTextFormatter::classId_data()
{
    QTest::addColumn<QString>("senderId");
    QTest::addColumn<QString>("classId");
    QTest::newRow("address") << "anna.berg@example.com/desk"
                             << "annabergexamplecomdesk";
    QTest::newRow("kept characters") << "A_b-9"
                                     << "A_b-9";
    QTest::newRow("hostile") << "x' onclick='y\" <z>"
                             << "xonclickyz";
    QTest::newRow("non ascii") << QString::fromUtf8("j\u00f6rg") << "jrg";
}

void TestChatTextFormatter::classId()
{
    QFETCH(QString, senderId);
    QFETCH(QString, classId);
    QCOMPARE(ChatTextFormatter::classId(senderId), classId);
}

QTEST_APPLESS_MAIN(TestChatTextFormatter)
#include "tst_chat_text_formatter.moc"
