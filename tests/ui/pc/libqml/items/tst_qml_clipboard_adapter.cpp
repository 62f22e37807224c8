/*
 * Checks the clipboard object from two sides: a small QML scene copies, pastes and filters text,
 * and C++ tests run tables of texts through the two dial-string filters. The texts travel through
 * the application's real clipboard, which the tests share, so cleanup() empties it after each of
 * them. Each filter test takes its rows from the slot of the same name with the suffix _data, as
 * Qt Test pairs them. The last test does not use the clipboard: it checks that a call made in QML
 * comes back to QML and C++ as a signal from the focus helper.
 */
#include "libqml/items/focus_helper.h"
#include "libqml/items/qml_clipboard_adapter.h"
#include "libqml/utils/style.h"
#include "support/qml_scene.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

// The clipboard object as QML declares and uses it, and its dial-string filters.
class TstQmlClipboardAdapter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void qmlSetsAndGetsText();
    void dialpadFilter_data();
    void dialpadFilter();
    void phoneNumberFilter_data();
    void phoneNumberFilter();
    void focusHelperRelaysSelection();

private:
    QML::Style m_Style;
};

void TstQmlClipboardAdapter::cleanup()
{
    QGuiApplication::clipboard()->clear();
}

void TstQmlClipboardAdapter::qmlSetsAndGetsText()
{
    QmlScene scene;
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "import Kalvos 1.0 as K\n"
                            "Item { width: 100; height: 100\n"
                            "  K.QmlClipboardAdapter { id: clipboard }\n"
                            "  function copy(text) { clipboard.setText(text); return true }\n"
                            "  function pasted() { return clipboard.getText() }\n"
                            "  function dialpad() { return clipboard.getDialpadText() }\n"
                            "  function dialpadNoDtmf() { return clipboard.getDialpadText(false) }\n"
                            "  function number() { return clipboard.getPhoneNumberOrTelUri() }\n"
                            "}\n"),
        qPrintable(scene.errors()));

    // copy() returns a value so that isValid() has something to check after the call.
    QVERIFY(scene.call(QString(), "copy", {QStringLiteral("+1 (555) 010-99 #1")}).isValid());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+1 (555) 010-99 #1"));
    // Only some platforms, such as X11, have a selection clipboard beside the normal one; there
    // setText() has to fill both.
    if (QGuiApplication::clipboard()->supportsSelection())
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("+1 (555) 010-99 #1"));

    QGuiApplication::clipboard()->setText(QStringLiteral("+44 20 7946, 0958*"));
    QCOMPARE(scene.call(QString(), "pasted").toString(), QStringLiteral("+44 20 7946, 0958*"));
    // One text separates the three filters: the dialpad form keeps the comma and the star, the
    // form without DTMF drops both, and the phone number form drops only the comma.
    QCOMPARE(scene.call(QString(), "dialpad").toString(), QStringLiteral("+44207946,0958*"));
    QCOMPARE(scene.call(QString(), "dialpadNoDtmf").toString(), QStringLiteral("+442079460958"));
    QCOMPARE(scene.call(QString(), "number").toString(), QStringLiteral("+442079460958*"));
}

void TstQmlClipboardAdapter::dialpadFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowDtmf");
    QTest::addColumn<QString>("expected");

    const QString written = QStringLiteral("+1 (555) 123-4567 ext. 89");
    QTest::newRow("written number") << written << true << "+1555123456789";
    // A plus survives only at the head of the result: "1+2+3" gives 123 and "++12" gives +12. In "
    // +12" the blank does not count, so the plus still leads.
    QTest::newRow("inner plus signs") << "1+2+3" << true << "123";
    QTest::newRow("double plus") << "++12" << true << "+12";
    QTest::newRow("plus after blank") << " +12" << true << "+12";
    QTest::newRow("dtmf kept") << "12#34*5,6" << true << "12#34*5,6";
    // Without DTMF the #, the * and the comma go, and the digits around them close up.
    QTest::newRow("dtmf dropped") << "12#34*5,6" << false << "123456";
    QTest::newRow("letters and markup") << "<b>call 0800</b>" << true << "0800";
    QTest::newRow("nothing to dial") << "hello" << true << "";
    QTest::newRow("empty") << "" << false << "";
}

void TstQmlClipboardAdapter::dialpadFilter()
{
    QFETCH(QString, text);
    QFETCH(bool, allowDtmf);
    QFETCH(QString, expected);

    QmlClipboardAdapter clipboard;
    clipboard.setText(text);
    // The plain text must come back unfiltered, so a wrong value in the next check points to the
    // filter.
    QCOMPARE(clipboard.getText(), text);
    QCOMPARE(clipboard.getDialpadText(allowDtmf), expected);
}

void TstQmlClipboardAdapter::phoneNumberFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Unlike the dialpad filter, this one keeps hyphens: 123-4567 stays divided, while blanks,
    // brackets and letters go and the 89 joins the end.
    QTest::newRow("written number") << "+1 (555) 123-4567 ext. 89"
                                    << "+1555123-456789";
    QTest::newRow("inner plus signs") << "1+2+3"
                                      << "123";
    QTest::newRow("dtmf and hyphens") << "0800-12#3*"
                                      << "0800-12#3*";
    // Blanks and line breaks around the URI are trimmed before its scheme is looked for; letters
    // and parameters then stay.
    QTest::newRow("tel uri") << "  tel:+1-555-0100;ext=12 \n"
                             << "tel:+1-555-0100;ext=12";
    QTest::newRow("sip uri") << "sip:anna.berg@example.org;transport=tls"
                             << "sip:anna.berg@example.org;transport=tls";
    // A URI is filtered too: the blank, <, >, ? and & go, while @, the dot and = stay.
    QTest::newRow("sips uri, odd characters") << "sips:anna <berg>@example.org?x=1&y"
                                              << "sips:annaberg@example.orgx=1y";
    // The scheme is matched by case, so this text goes through the number filter, which finds no
    // digit in it.
    QTest::newRow("scheme in upper case is no uri") << "SIP:anna@example.org"
                                                    << "";
    QTest::newRow("scheme not at the start") << "call sip:12@example.org"
                                             << "12";
    QTest::newRow("other scheme") << "https://example.org/12"
                                  << "12";
}

void TstQmlClipboardAdapter::phoneNumberFilter()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QmlClipboardAdapter clipboard;
    clipboard.setText(text);
    QCOMPARE(clipboard.getPhoneNumberOrTelUri(), expected);
}

void TstQmlClipboardAdapter::focusHelperRelaysSelection()
{
    // Declared before the scene, so it is destroyed after the scene that refers to it.
    FocusHelper helper;
    QmlScene scene;
    // Must be set before loading, because Connections resolves its target while the scene is
    // created.
    scene.setContextProperty(QStringLiteral("focusHelper"), &helper);
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "Item { width: 100; height: 100\n"
                            "  property int changes: 0\n"
                            "  Connections { target: focusHelper; function onFocusItemChanged() { changes++ } }\n"
                            "  function select() { focusHelper.activeCommsItemSelected(); return true }\n"
                            "}\n"),
        qPrintable(scene.errors()));
    QSignalSpy changed(&helper, &FocusHelper::focusItemChanged);
    QVERIFY(scene.call(QString(), "select").isValid());
    // One call gives exactly one signal, seen by the C++ spy and by the QML handler.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(scene.property(QString(), "changes").toInt(), 1);
}

QTEST_MAIN(TstQmlClipboardAdapter)

#include "tst_qml_clipboard_adapter.moc"
