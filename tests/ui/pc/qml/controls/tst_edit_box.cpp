/*
 * Checks the single-line and multi-line edit boxes: when the placeholder is visible, the functions
 * and properties of the input, its mouse cursor, and how the editor cuts text that is too long.
 * load() puts the tested type into a scene under the name "input", so the same steps serve both
 * types, next to a plain input called "other" that can take the focus away. The scene runs on a
 * manual clock, so a test must advance it before it looks at the result of an animation.
 */
#include "libqml/utils/style.h"
#include "support/qml_scene.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QtTest>

class TstEditBox : public QObject
{
    Q_OBJECT

private slots:
    void placeholderShowsWhileEmpty_data();
    void placeholderShowsWhileEmpty();
    void inputFunctions();
    void inputShowsAnIBeam_data();
    void inputShowsAnIBeam();
    void editCutsToMaxMessageLength_data();
    void editCutsToMaxMessageLength();

private:
    // A BackgroundTextInput "input" (or BackgroundTextEdit) and a plain TextInput "other" to move
    // the focus to.
    bool load(QmlScene& scene, const QByteArray& type, const QByteArray& properties);

    QML::Style m_Style;
};

bool TstEditBox::load(QmlScene& scene, const QByteArray& type, const QByteArray& properties)
{
    // Time moves only through advance(), which keeps the opacity checks independent of the
    // machine's speed.
    scene.useManualClock();
    return scene.loadText("import QtQuick 2.15\n"
                          "import controls.EditBox 1.0\n"
                          "Item { width: 300; height: 100\n"
                          "  TextInput { objectName: \"other\"; x: 200; width: 50; height: 20 }\n"
                          "  "
        + type + " { objectName: \"input\"; width: 150; height: 60\n" + properties + "\n  }\n}\n");
}

void TstEditBox::placeholderShowsWhileEmpty_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("shown");

    const QByteArray input = "BackgroundTextInput";
    const QByteArray edit = "BackgroundTextEdit";
    const QByteArray usesFocus = "emptyTextUsesActiveFocus: true";
    // The plain input ignores the focus by default: the placeholder stays while it is focused and
    // empty. With emptyTextUsesActiveFocus the focus alone hides it.
    QTest::newRow("input, empty") << input << QByteArray() << QString() << false << true;
    QTest::newRow("input, empty and focused") << input << QByteArray() << QString() << true << true;
    QTest::newRow("input, text") << input << QByteArray() << "a" << false << false;
    QTest::newRow("input, focus counts, focused") << input << usesFocus << QString() << true << false;
    QTest::newRow("input, focus counts, not focused") << input << usesFocus << QString() << false << true;
    // The editor counts the focus unless told otherwise.
    QTest::newRow("edit, empty") << edit << QByteArray() << QString() << false << true;
    QTest::newRow("edit, empty and focused") << edit << QByteArray() << QString() << true << false;
    QTest::newRow("edit, focus not counted")
        << edit << QByteArray("emptyTextUsesActiveFocus: false") << QString() << true << true;
    QTest::newRow("edit, text") << edit << QByteArray() << "a" << false << false;
}

void TstEditBox::placeholderShowsWhileEmpty()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, properties);
    QFETCH(QString, text);
    QFETCH(bool, focused);
    QFETCH(bool, shown);

    QmlScene scene;
    QVERIFY2(load(scene, type, "emptyText: \"Search and Dial\"; " + properties), qPrintable(scene.errors()));
    QQuickItem* placeholder = scene.item(QStringLiteral("placeholder"));
    QCOMPARE(placeholder->property("text").toString(), QStringLiteral("Search and Dial"));
    // Nothing has been typed or focused yet, so the placeholder starts fully visible for both
    // types.
    QCOMPARE(placeholder->opacity(), 1.0);

    scene.focus(focused ? QStringLiteral("input") : QStringLiteral("other"));
    // Typing needs the focus, even in rows that expect the box to be unfocused; those give it back
    // to "other" afterwards.
    if (!text.isEmpty()) {
        scene.focus(QStringLiteral("input"));
        scene.type(text);
        if (!focused)
            scene.focus(QStringLiteral("other"));
    }
    // Long enough for the placeholder to finish fading; checked earlier, the opacity could lie
    // between 0 and 1.
    scene.advance(400);
    QCOMPARE(placeholder->opacity(), shown ? 1.0 : 0.0);
    // The state is "hasText" whenever the placeholder is hidden, also in rows where the box is
    // empty and only the focus hides it.
    QCOMPARE(placeholder->property("state").toString(), shown ? QString() : QStringLiteral("hasText"));

    // Emptied again, it comes back unless the focus keeps it away.
    scene.setProperty(QStringLiteral("input"), "text", QString());
    scene.focus(QStringLiteral("other"));
    scene.advance(400);
    QCOMPARE(placeholder->opacity(), 1.0);
}

void TstEditBox::inputFunctions()
{
    QmlScene scene;
    QVERIFY2(load(scene, "BackgroundTextInput", "emptyText: \"Password\""), qPrintable(scene.errors()));
    const QString input = QStringLiteral("input");
    QVERIFY(scene.property(input, "optimalWidth").toReal() > 0);
    // The optimal width comes from the placeholder as painted, not from the text entered, so a
    // longer placeholder must widen it below.
    QCOMPARE(scene.property(input, "optimalWidth"), scene.property(QStringLiteral("placeholder"), "paintedWidth"));
    const qreal shortWidth = scene.property(input, "optimalWidth").toReal();

    scene.call(input, "setEmptyText", {QStringLiteral("A much longer placeholder")});
    QCOMPARE(
        scene.property(QStringLiteral("placeholder"), "text").toString(), QStringLiteral("A much longer placeholder"));
    QVERIFY(scene.property(input, "optimalWidth").toReal() > shortWidth);

    scene.call(input, "setText", {QStringLiteral("alice@example.org")});
    QCOMPARE(scene.call(input, "getText").toString(), QStringLiteral("alice@example.org"));
    QCOMPARE(scene.property(input, "editText").toString(), QStringLiteral("alice@example.org"));
    // Replaces the whole text: the address set before must be gone, not extended.
    scene.call(input, "setUsername", {QStringLiteral("bob")});
    QCOMPARE(scene.call(input, "getText").toString(), QStringLiteral("bob"));

    scene.focus(input);
    // The typed letters go in at the cursor, so it is first moved behind "bob". Then "by" makes
    // "bobby" and leaves the cursor at 5.
    scene.key(Qt::Key_End);
    scene.type(QStringLiteral("by"));
    QCOMPARE(scene.call(input, "getText").toString(), QStringLiteral("bobby"));
    QCOMPARE(scene.property(input, "cursorPosition").toInt(), 5);
    scene.call(input, "resetInputCursorPosition");
    QCOMPARE(scene.property(input, "cursorPosition").toInt(), 0);
    // editText works in both directions: it was read above, and writing it must change what
    // getText returns.
    scene.setProperty(input, "editText", QStringLiteral("carol"));
    QCOMPARE(scene.call(input, "getText").toString(), QStringLiteral("carol"));
}

void TstEditBox::inputShowsAnIBeam_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<int>("cursor");
    QTest::newRow("in a window") << QByteArray("hostWindow: rootWindow") << int(Qt::IBeamCursor);
    // As in a popup, which has no window to ask.
    QTest::newRow("without a window") << QByteArray() << int(Qt::ArrowCursor);
}

void TstEditBox::inputShowsAnIBeam()
{
    QFETCH(QByteArray, properties);
    QFETCH(int, cursor);

    QmlScene scene;
    QVERIFY2(load(scene, "BackgroundTextInput", properties), qPrintable(scene.errors()));
    // Compared as a number, because the column holds the cursor shape as an int.
    QCOMPARE(int(scene.item(QStringLiteral("input"))->cursor().shape()), cursor);
}

void TstEditBox::editCutsToMaxMessageLength_data()
{
    // Counted in QString units, in which a character outside the basic plane takes two. Zero means
    // no limit.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed"); // typed at the cursor, or pasted when it starts with "paste:"
    QTest::addColumn<QString>("result");
    // In these rows the cursor ends where the insertion left it, less the number of units cut off.
    QTest::addColumn<int>("resultCursor");

    QTest::newRow("typing up to the limit") << 5 << "abc" << 3 << "de"
                                            << "abcde" << 5;
    // The e still fits. The f and g each go beyond 5 and are cut off again, so the cursor stays at
    // the end.
    QTest::newRow("typing past the limit at the end") << 5 << "abcd" << 4 << "efg"
                                                      << "abcde" << 5;
    // The text is cut at its end; the cursor steps back over the typed character.
    QTest::newRow("typing in the middle of a full text") << 5 << "abcde" << 2 << "X"
                                                         << "abXcd" << 2;
    // The paste gives "abcdefgh" with the cursor at 8; three units are cut, which puts it at 5.
    QTest::newRow("pasting beyond the limit") << 5 << "ab" << 2 << "paste:cdefgh"
                                              << "abcde" << 5;
    // "XYZabc" is one too long and loses its c, not a pasted letter. The cursor stood at 3 after
    // the paste and goes back by one to 2.
    QTest::newRow("pasting at the start") << 5 << "abc" << 0 << "paste:XYZ"
                                          << "XYZab" << 2;
    // With a limit of 0 nothing is cut, and the cursor moves on from 8 to 10.
    QTest::newRow("no limit") << 0 << "abcdefgh" << 8 << "ij"
                              << "abcdefghij" << 10;
    // A character of two halves is dropped whole rather than cut in two.
    QTest::newRow("a character of two halves at the limit")
        << 3 << "ab" << 2 << QStringLiteral("paste:") + QString::fromUtf8("\xF0\x9F\x98\x80") << "ab" << 2;
}

void TstEditBox::editCutsToMaxMessageLength()
{
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, resultCursor);

    QmlScene scene;
    // The limit is in force before the text is set, so the starting text of a row must fit within
    // it.
    QVERIFY2(load(scene, "BackgroundTextEdit", "maxMessageLength: " + QByteArray::number(limit)),
        qPrintable(scene.errors()));
    const QString edit = QStringLiteral("input");
    scene.setProperty(edit, "text", text);
    scene.focus(edit);
    // Comes after the text, since a position such as 3 does not exist in an empty editor, and
    // after the focus, so that taking the focus cannot move the cursor again.
    scene.setProperty(edit, "cursorPosition", cursor);
    if (typed.startsWith(QLatin1String("paste:"))) {
        // The marker "paste:" is 6 characters long, and the rest is the text to paste. This
        // overwrites the clipboard of the session the test runs in.
        QGuiApplication::clipboard()->setText(typed.mid(6));
        scene.key(Qt::Key_V, Qt::ControlModifier);
    } else {
        scene.type(typed);
    }
    QCOMPARE(scene.property(edit, "text").toString(), result);
    QCOMPARE(scene.property(edit, "cursorPosition").toInt(), resultCursor);
}

QTEST_MAIN(TstEditBox)
#include "tst_edit_box.moc"
