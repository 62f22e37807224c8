/*
 * Checks that the XML parser turns a byte buffer into a tree of Element values, and that it
 * refuses input that is malformed or nested too deeply. A test hands Bytes to Parser::parse, takes
 * root() and walks down through Children(), text() and attribute(). After a failed parse the root
 * is null and errorString() is filled; a successful one clears the error again. Missing things
 * come back as null or empty values, so the helpers can chain calls without checking each step.
 */
#include "zu/xml/parser.h"

#include <QtTest>

#include <memory>

using Zu::Bytes;
using Zu::Xml::Attribute;
using Zu::Xml::Element;
using Zu::Xml::Parser;

namespace {

// Takes the length from strlen, so the text ends at the first zero byte. Documents with embedded
// zeros have to be passed with an explicit size instead.
Bytes utf8(const char* text)
{
    return Bytes::Copy(text, strlen(text));
}

QString nameOf(const Element& element)
{
    return BTQS(element.name());
}

// A missing attribute and one with an empty value both give an empty string here. Tests that must
// tell them apart ask isNull() on the attribute.
QString attributeOf(const Element& element, const char* name)
{
    return BTQS(element.attribute(utf8(name)).value());
}

QStringList childNames(const Element& element)
{
    QStringList names;
    const auto children = element.Children();
    for (const Element& child : children)
        names.append(nameOf(child));
    return names;
}

// Counts the index down to 0 while walking the children, so index 2 returns the third. Past the
// last child it returns a null element, on which further calls still work.
Element childAt(const Element& element, int index)
{
    const auto children = element.Children();
    for (const Element& child : children)
        if (index-- == 0)
            return child;
    return Element();
}

// Opens and closes the same element depth times: nested(2) is "<e><e></e></e>", whose innermost
// element is at depth 2.
QString nested(int depth)
{
    return QStringLiteral("<e>").repeated(depth) + QStringLiteral("</e>").repeated(depth);
}

} // namespace

class TestXmlParser : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheTree();
    void textIsKeptAsWritten_data();
    void textIsKeptAsWritten();
    void attributes();
    void nonUtf8DocumentGivesUtf8();
    void ringSignalList();
    void treeOutlivesParserAndInput();
    void nullElement();
    void malformed_data();
    void malformed();
    void depthLimit();
    void parseReplacesTheResult();
};

// Uses a document with a declaration, comments, a processing instruction and indentation, and
// expects only the elements to appear as children.
void TestXmlParser::buildsTheTree()
{
    Parser parser;
    QVERIFY(parser.parse(utf8("<?xml version=\"1.0\"?>\n"
                              "<!-- leading comment -->\n"
                              "<root>\n"
                              "  <first a=\"1\"/>\n"
                              "  <!-- skipped -->\n"
                              "  <?pi skipped?>\n"
                              "  <second><inner>deep</inner><inner>er</inner></second>\n"
                              "  <first/>\n"
                              "</root>\n")));
    QVERIFY(parser.errorString().isEmpty());
    const Element root = parser.root();
    QVERIFY(!root.isNull());
    QCOMPARE(nameOf(root), QStringLiteral("root"));
    // Children keep document order, and elements with the same name stay separate.
    QCOMPARE(childNames(root), (QStringList {"first", "second", "first"}));
    QCOMPARE(root.Children().count(), 3);

    // The two inner elements side by side also show that the text of one does not run into the
    // other.
    const Element second = childAt(root, 1);
    QCOMPARE(childNames(second), (QStringList {"inner", "inner"}));
    QCOMPARE(BTQS(childAt(second, 0).text()), QStringLiteral("deep"));
    QCOMPARE(BTQS(childAt(second, 1).text()), QStringLiteral("er"));
    // The children's text is theirs alone.
    QCOMPARE(BTQS(second.text()), QString());
    QCOMPARE(attributeOf(childAt(root, 0), "a"), QStringLiteral("1"));
    QVERIFY(childAt(root, 2).attribute(utf8("a")).isNull());
    QVERIFY(childAt(root, 2).Children().isEmpty());
}

// Each row is a small document and the text its root should have: markup is resolved, but blanks
// are not trimmed.
void TestXmlParser::textIsKeptAsWritten_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QByteArray("<v>true</v>") << "true";
    QTest::newRow("blanks kept") << QByteArray("<v> blind </v>") << " blind ";
    QTest::newRow("empty element") << QByteArray("<v></v>") << "";
    QTest::newRow("self-closing") << QByteArray("<v/>") << "";
    // Named entities and the numeric reference are decoded, so the text holds the characters
    // themselves.
    QTest::newRow("entities") << QByteArray("<v>a &amp; b &lt;c&gt; &#x263A;</v>") << QStringLiteral("a & b <c> ☺");
    // Inside CDATA nothing is decoded; both the tag and the entity lookalike come through as plain
    // characters.
    QTest::newRow("CDATA") << QByteArray("<v><![CDATA[<not>&markup;]]></v>") << "<not>&markup;";
    // The pieces before and after the child are joined, "be" and "fore" giving "before", while the
    // child's own "x" is left out.
    QTest::newRow("around a child") << QByteArray("<v>be<c>x</c>fore</v>") << "before";
    QTest::newRow("non-ASCII") << QByteArray("<v>Grüße 日本</v>") << QStringLiteral("Grüße 日本");
}

void TestXmlParser::textIsKeptAsWritten()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, text);
    Parser parser;
    // Passes the array's own bytes with their size; the array stays alive for the whole test. On
    // failure the parser's message is printed.
    QVERIFY2(parser.parse(Bytes::Use(document.constData(), size_t(document.size()))), qPrintable(parser.errorString()));
    QCOMPARE(BTQS(parser.root().text()), text);
}

// Covers decoding, prefixes and the difference between an empty and a missing attribute.
void TestXmlParser::attributes()
{
    Parser parser;
    QVERIFY(parser.parse(utf8("<r file=\":/sounds/a.wav\" description=\"Grüße &quot;x&quot;\" empty=\"\" "
                              "xmlns:z=\"urn:z\" z:q=\"prefixed\"/>")));
    const Element root = parser.root();
    QCOMPARE(attributeOf(root, "file"), QStringLiteral(":/sounds/a.wav"));
    QCOMPARE(attributeOf(root, "description"), QStringLiteral("Grüße \"x\""));
    // The attribute is found under its prefixed name as written, not under the namespace address
    // the prefix stands for.
    QCOMPARE(attributeOf(root, "z:q"), QStringLiteral("prefixed"));

    // Present with an empty value, so the attribute itself is not null although its value is
    // empty.
    const Attribute empty = root.attribute(utf8("empty"));
    QVERIFY(!empty.isNull());
    QCOMPARE(BTQS(empty.name()), QStringLiteral("empty"));
    QVERIFY(empty.value().isEmpty());

    // Names are compared exactly.
    QVERIFY(root.attribute(utf8("File")).isNull());
    QVERIFY(root.attribute(utf8("missing")).value().isEmpty());
}

// The document declares ISO-8859-1, in which the single byte E9 is an e with acute accent. The
// tree must hold it as the two UTF-8 bytes C3 A9.
void TestXmlParser::nonUtf8DocumentGivesUtf8()
{
    const QByteArray latin1("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><v n=\"\xe9\">caf\xe9</v>");
    Parser parser;
    QVERIFY(parser.parse(Bytes::Use(latin1.constData(), size_t(latin1.size()))));
    QCOMPARE(QByteArray(parser.root().text().data()), QByteArray("caf\xc3\xa9"));
    QCOMPARE(attributeOf(parser.root(), "n"), QStringLiteral("é"));
}

// Walks a list the way a reader of ring signals would: elements with another name are skipped, and
// an absent "default" reads as an empty string.
void TestXmlParser::ringSignalList()
{
    Parser parser;
    QVERIFY(parser.parse(utf8("<ringers>\n"
                              "  <ringer file=\":/sounds/a.wav\" description=\"Standard ring signal\"/>\n"
                              "  <other file=\":/sounds/skip.wav\"/>\n"
                              "  <ringer file=\":/sounds/b.wav\" description=\"Bell\" default=\"true\"/>\n"
                              "</ringers>")));
    QStringList files;
    QStringList defaults;
    const auto children = parser.root().Children();
    for (const Element& child : children) {
        if (BTQS(child.name()) != QLatin1String("ringer"))
            continue;
        files.append(attributeOf(child, "file"));
        defaults.append(attributeOf(child, "default"));
    }
    QCOMPARE(files, (QStringList {":/sounds/a.wav", ":/sounds/b.wav"}));
    QCOMPARE(defaults, (QStringList {"", "true"}));
}

// An element must own or share what it needs, since both the parser and the input buffer are gone
// by the time it is examined.
void TestXmlParser::treeOutlivesParserAndInput()
{
    // Declared outside the scope so that it outlives the parser and the document.
    Element kept;
    {
        auto document = std::make_unique<QByteArray>("<r><c k=\"v\">text</c></r>");
        Parser parser;
        QVERIFY(parser.parse(Bytes::Use(document->constData(), size_t(document->size()))));
        kept = childAt(parser.root(), 0);
        // Overwrites the input while the element is alive, so that text still pointing into the
        // buffer would come out as x characters and fail the checks below.
        document->fill('x');
    }
    QCOMPARE(nameOf(kept), QStringLiteral("c"));
    QCOMPARE(BTQS(kept.text()), QStringLiteral("text"));
    QCOMPARE(attributeOf(kept, "k"), QStringLiteral("v"));
}

// Every accessor of a default-constructed element gives an empty or null answer, which is what
// makes it usable as a "not found" result.
void TestXmlParser::nullElement()
{
    const Element element;
    QVERIFY(element.isNull());
    QVERIFY(element.name().isEmpty());
    QVERIFY(element.text().isEmpty());
    QVERIFY(element.Children().isEmpty());
    QVERIFY(element.attribute(utf8("a")).isNull());
}

// Besides broken syntax the rows cover well-formed-looking input that must be refused as well,
// such as undeclared prefixes and documents that define entities.
void TestXmlParser::malformed_data()
{
    QTest::addColumn<QByteArray>("document");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray("  \n ");
    QTest::newRow("not XML") << QByteArray("configuration=1");
    QTest::newRow("unclosed") << QByteArray("<r><c></c>");
    QTest::newRow("mismatched") << QByteArray("<r><c></r></c>");
    QTest::newRow("two roots") << QByteArray("<r/><s/>");
    QTest::newRow("truncated attribute") << QByteArray("<r a=\"1");
    QTest::newRow("duplicate attribute") << QByteArray("<r a=\"1\" a=\"2\"/>");
    QTest::newRow("undeclared entity") << QByteArray("<r>&nope;</r>");
    QTest::newRow("undeclared prefix") << QByteArray("<z:r/>");
    // Fully expanded this would be just 96 characters, 8 times 4 times 3, and it has to be refused
    // all the same.
    QTest::newRow("entity expansion") << QByteArray(
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<r>&b;&b;&b;</r>");
    // The reference points to a file outside the document; parsing has to fail instead of bringing
    // in its content.
    QTest::newRow("external entity") << QByteArray(
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>");
    // The size is given because the second byte is zero, where a length taken from the string
    // would stop.
    QTest::newRow("binary garbage") << QByteArray("\x8f\x00\x13<\xfe\xff\x01>", 8);
    // C3 opens a two-byte sequence, but 28 is not a valid continuation byte.
    QTest::newRow("invalid UTF-8") << QByteArray("<r>\xc3\x28</r>");
}

// A failure has three signs that must agree: a false result, a null root and a message.
void TestXmlParser::malformed()
{
    QFETCH(QByteArray, document);
    Parser parser;
    QVERIFY(!parser.parse(Bytes::Use(document.constData(), size_t(document.size()))));
    QVERIFY(parser.root().isNull());
    QVERIFY(!parser.errorString().isEmpty());
}

// MaxDepth itself is accepted and one level more is refused. The 100000 levels check that input
// far beyond the limit also ends in an ordinary failure.
void TestXmlParser::depthLimit()
{
    Parser parser;
    QVERIFY(parser.parse(QSTB(nested(Parser::MaxDepth))));
    QVERIFY(!parser.parse(QSTB(nested(Parser::MaxDepth + 1))));
    QVERIFY(!parser.parse(QSTB(nested(100000))));
    QVERIFY(parser.root().isNull());
}

// One parser is used three times: a failure must discard the earlier tree, and a later success
// must clear the error the failure left behind.
void TestXmlParser::parseReplacesTheResult()
{
    Parser parser;
    QVERIFY(parser.parse(utf8("<first/>")));
    QVERIFY(!parser.parse(utf8("<broken")));
    QVERIFY(parser.root().isNull());
    QVERIFY(parser.parse(utf8("<second/>")));
    QCOMPARE(nameOf(parser.root()), QStringLiteral("second"));
    QVERIFY(parser.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(TestXmlParser)
#include "tst_xml_parser.moc"
