/*
 * Pins how message text becomes HTML for the chat page, using exact expected strings. The whole
 * conversion is checked through toHtml with links on and off, while classId and the link scanner
 * under it are also tested alone, so a failure shows which layer moved. Most tests run over rows
 * of data; the rest check emoticons, running time and the cut of long text. No state is shared
 * between tests, so they can run in any order.
 */
#include "Models/Chat/chat_link_scanner.h"
#include "Models/Chat/chat_text_formatter.h"

#include <QtTest>

using Models::Chat::ChatLinkScanner;
using Models::Chat::ChatTextFormatter;

class TestChatTextFormatter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first, then the slot of the same name once for each row
    // it added.
    void toHtml_data();
    void toHtml();
    void linksDisabledOnlyEscape();
    void emoticonsOnlyBetweenLinks();
    void classId_data();
    void classId();
    void scanner_data();
    void scanner();
    void hostileTextTakesLinearTime_data();
    void hostileTextTakesLinearTime();
    void longTextIsCut();
};

void TestChatTextFormatter::toHtml_data()
{
    // QFETCH looks columns up by name and type, so a renamed column must be renamed in toHtml()
    // too.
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
    // The ampersand is escaped in both the href and the visible text, while the blanks around the
    // address stay outside the link.
    QTest::newRow("http")
        << "see http://example.com/a?b=1&c=2 now"
        << "see <a href=\"http://example.com/a?b=1&amp;c=2\">http://example.com/a?b=1&amp;c=2</a> now";
    QTest::newRow("https") << "https://example.org/"
                           << "<a href=\"https://example.org/\">https://example.org/</a>";
    // The scheme is added to the href only; the reader still sees what was typed, and the full
    // stop that ends the sentence stays out of both.
    QTest::newRow("www as http") << "at www.example.com."
                                 << "at <a href=\"http://www.example.com\">www.example.com</a>.";
    // Each occurrence must be linked once where it stands. Replacing by address text would hit the
    // first link again while handling the second.
    QTest::newRow("same url twice") << "http://a.io/x and http://a.io/x"
                                    << "<a href=\"http://a.io/x\">http://a.io/x</a> and <a "
                                       "href=\"http://a.io/x\">http://a.io/x</a>";
    // The shorter address is also the start of the longer one, so a replacement by text would put
    // a link inside the second address.
    QTest::newRow("url prefix of a longer url")
        << "http://a.io/x http://a.io/xy"
        << "<a href=\"http://a.io/x\">http://a.io/x</a> <a href=\"http://a.io/xy\">http://a.io/xy</a>";
    QTest::newRow("closing curly quote") << QString::fromUtf8(
        "\u201chttp://a.io/p\u201d") << QString::fromUtf8("\u201c<a href=\"http://a.io/p\">http://a.io/p</a>\u201d");
    // A typed "<" ends the address even with no blank before it, and what follows is escaped as
    // plain text.
    QTest::newRow("markup after url") << "http://a.io/<b>x</b>"
                                      << "<a href=\"http://a.io/\">http://a.io/</a>&lt;b&gt;x&lt;/b&gt;";
    // Here the quote does not end the address as "<" does: no part becomes a link, and the whole
    // text comes out escaped.
    QTest::newRow("quote inside url: no link") << "http://a.io/\"onmouseover=\"x"
                                               << "http://a.io/&quot;onmouseover=&quot;x";
    // Of the addresses with a scheme, http and https get a link; this row and the next two stay as
    // typed.
    QTest::newRow("javascript scheme") << "javascript://%0aalert(1)"
                                       << "javascript://%0aalert(1)";
    QTest::newRow("file scheme") << "file:///etc/passwd"
                                 << "file:///etc/passwd";
    QTest::newRow("ftp scheme") << "ftp://host.example/file"
                                << "ftp://host.example/file";
    // The scanner does report such an address, as its "host and path" row shows; leaving it
    // unlinked is toHtml's choice.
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
    // The part after "//" looks like an email, but the web address around it wins, so no mailto
    // link is nested in it.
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
    // Turning links off affects links alone: markup is still escaped and the line feed still
    // becomes a break.
    QCOMPARE(ChatTextFormatter::toHtml(QStringLiteral("http://a.io/ <b> a@b.com\n"), false),
        QStringLiteral("http://a.io/ &lt;b&gt; a@b.com<br/>"));
}

void TestChatTextFormatter::emoticonsOnlyBetweenLinks()
{
    // ":/" is an emoticon of many lists; it must not break "http://".
    ChatTextFormatter::Emoticons emoticons;
    // Emoticons take two steps: an id made of letters and digits passes through escaping
    // unchanged, and the image markup replaces it later.
    emoticons.toIds = [](QString text) { return text.replace(QStringLiteral(":/"), QStringLiteral("SMILEY1")); };
    // This has to work on text already escaped, or the tags of the image itself would come out as
    // visible text.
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
    // ASCII letters, digits, "_" and "-" survive; the other rows show what is dropped, not
    // replaced.
    QTest::newRow("kept characters") << "A_b-9"
                                     << "A_b-9";
    // Quotes, blanks and brackets vanish, so the result stays one class name inside a quoted
    // attribute.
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

void TestChatTextFormatter::scanner_data()
{
    QTest::addColumn<QString>("text");
    // Every address found, "w:" or "e:" and the address, in order.
    QTest::addColumn<QStringList>("found");

    QTest::newRow("email") << "write to anna.b@example.com now" << QStringList {"e:anna.b@example.com"};
    QTest::newRow("email in capitals") << "ANNA@EXAMPLE.COM " << QStringList {"e:ANNA@EXAMPLE.COM"};
    QTest::newRow("nothing") << "no address here" << QStringList();
    // The last part of the domain matches at most six letters: "museums" is cut to "museum" and
    // the "s" is left over, instead of the address being refused.
    QTest::newRow("email long top-level domain") << "a@b.museums" << QStringList {"e:a@b.museum"};
    QTest::newRow("email without top-level domain") << "a@localhost and @x.org" << QStringList();
    QTest::newRow("scheme") << "see https://example.com/a?b=1 there" << QStringList {"w:https://example.com/a?b=1"};
    QTest::newRow("www prefix") << "at www.example.org." << QStringList {"w:www.example.org"};
    // One digit after "www" is accepted and four are not, so only the first of the two hosts is
    // found.
    QTest::newRow("www with digits") << "www2.example.org www1234.example.org" << QStringList {"w:www2.example.org"};
    QTest::newRow("guillemet ends it") << QString::fromUtf8("\u00abhttp://example.com/x\u00bb")
                                       << QStringList {"w:http://example.com/x"};
    QTest::newRow("curly quote ends it") << QString::fromUtf8("\u201chttp://example.com/y\u201d")
                                         << QStringList {"w:http://example.com/y"};
    // Web schemes are matched in lower case only, unlike emails, which the capitals row above
    // accepts.
    QTest::newRow("capital scheme is not lower case") << "HTTP://EXAMPLE.COM" << QStringList();
    // Brackets nested two deep belong to the address when each is closed; the final full stop and
    // the bracket opened before "see" do not.
    QTest::newRow("paired brackets stay in")
        << "(see http://w.org/A_(b)_(c(d)).)" << QStringList {"w:http://w.org/A_(b)_(c(d))"};
    // The blank comes before the closing bracket, so the address stops ahead of "(" and not after
    // "(b".
    QTest::newRow("unpaired bracket ends it") << "http://w.org/a(b c)" << QStringList {"w:http://w.org/a"};
    QTest::newRow("host and path") << "example.com/page, then a@b.io" << QStringList {"w:example.com/page", "e:a@b.io"};
    QTest::newRow("address in a web address") << "http://user@host.com/x" << QStringList {"w:http://user@host.com/x"};
    QTest::newRow("email before web") << "a@b.com http://c.io/" << QStringList {"e:a@b.com", "w:http://c.io/"};
    // Braces and a square bracket may end an address, but a full stop after them is still left
    // out.
    QTest::newRow("braces") << "http://a.io/x{}] http://a.io/{y}]."
                            << QStringList {"w:http://a.io/x{}]", "w:http://a.io/{y}]"};
}

void TestChatTextFormatter::scanner()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    ChatLinkScanner scanner(text);
    QStringList all;
    for (int from = 0;;) {
        const ChatLinkScanner::Found next = scanner.next(from);
        if (next.start < 0)
            break;
        // Start and length index the original text, so the address is compared as typed, without
        // an added scheme.
        all << (next.email ? QStringLiteral("e:") : QStringLiteral("w:")) + text.mid(next.start, next.length);
        from = next.start + next.length;
    }
    QCOMPARE(all, found);
}

void TestChatTextFormatter::hostileTextTakesLinearTime_data()
{
    QTest::addColumn<QString>("text");
    // Texts made for patterns that backtrack: each took seconds per thousands of characters.
    QTest::newRow("a- repeated") << QStringLiteral("a-").repeated(ChatTextFormatter::MaxTextLength / 2);
    QTest::newRow("host without its slash") << QStringLiteral("a.").repeated(ChatTextFormatter::MaxTextLength / 2);
    QTest::newRow("local parts without @") << QStringLiteral("a+").repeated(ChatTextFormatter::MaxTextLength / 2);
    QTest::newRow("scheme then brackets") << QStringLiteral("a:/") + QStringLiteral("(a").repeated(32000);
    // The repeated piece has 11 characters, so the division keeps the text within MaxTextLength.
    QTest::newRow("addresses cut short")
        << QStringLiteral("x:/,a@b.c, ").repeated(ChatTextFormatter::MaxTextLength / 11);
}

void TestChatTextFormatter::hostileTextTakesLinearTime()
{
    QFETCH(QString, text);
    // Generous, even for a sanitizer build on a loaded machine: only time that grows faster than
    // the text breaks it, which took minutes here.
    QElapsedTimer timer;
    timer.start();
    const QString html = ChatTextFormatter::toHtml(text, true);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    // Guards against a fast result that merely dropped text: escaping can only lengthen it, and a
    // text within MaxTextLength is not cut.
    QVERIFY(html.size() >= text.size());
}

void TestChatTextFormatter::longTextIsCut()
{
    const QString text = QStringLiteral("x").repeated(ChatTextFormatter::MaxTextLength + 10);
    // Ten characters too many are replaced by a single ellipsis, which comes on top of the
    // MaxTextLength characters kept.
    QCOMPARE(ChatTextFormatter::toHtml(text, true),
        QStringLiteral("x").repeated(ChatTextFormatter::MaxTextLength) + QChar(0x2026));
    // A text of exactly the limit passes whole and gets no ellipsis, which fixes the boundary from
    // the other side.
    const QString fits = QStringLiteral("y").repeated(ChatTextFormatter::MaxTextLength);
    QCOMPARE(ChatTextFormatter::toHtml(fits, false), fits);
}

// Runs without an application object, so nothing tested here may come to depend on an event loop.
QTEST_APPLESS_MAIN(TestChatTextFormatter)
#include "tst_chat_text_formatter.moc"
