// The share pane alone, without a window or a session: the second share back end's error texts by
// the kind of error, in the language in force, and a share that never came.
#include "Utils/text/string_helper.h"
#include "libqml/components/communications/share_pane.h"
#include "support/marking_translator.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

using QML::Communications::PaneContext;
using QML::Communications::SharePane;

class TestSharePane : public QObject
{
    Q_OBJECT

private slots:
    void dxvErrorIsWordedByItsKind_data();
    void dxvErrorIsWordedByItsKind();
    void dxvErrorFollowsALanguageChange();
    void noShareLeavesTheStateAlone();

private:
    // The one part of the pane's context that isn't null. The pane has to work without the rest.
    QWidget m_Window;
};

// Each row has its own code, so a text built from the wrong code or the wrong kind can't match by
// accident.
void TestSharePane::dxvErrorIsWordedByItsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0 << 12 << Utils::StringHelper::shareStartErrorText(12);
    QTest::newRow("join") << 1 << 13 << Utils::StringHelper::shareJoinErrorText(13);
    QTest::newRow("initiate") << 2 << 14 << Utils::StringHelper::shareInitiateErrorText(14);
    // Kinds 0, 1 and 2 have their rows above. A kind outside them falls back to the initiate text.
    QTest::newRow("other kind") << 7 << 15 << Utils::StringHelper::shareInitiateErrorText(15);
}

void TestSharePane::dxvErrorIsWordedByItsKind()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, text);
    // The pane starts with an empty text, so an empty expected text would let the comparison below
    // pass without any error being worded.
    QVERIFY(!text.isEmpty());
    SharePane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &SharePane::dxvErrorChanged);
    QCOMPARE(pane.dxvError(), QString());

    pane.onDXVerror(DXVClient::DXVLIBERROR(code), DXVClient::ErrorType(kind));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pane.dxvError(), text);
    // Reads it by property name as well, the way QML gets at it.
    QCOMPARE(pane.property("dxvError").toString(), text);
}

void TestSharePane::dxvErrorFollowsALanguageChange()
{
    SharePane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &SharePane::dxvErrorChanged);
    // Nothing shown: nothing to tell again.
    pane.retranslate();
    QCOMPARE(changed.count(), 0);

    // The first signal, for a join error. retranslate() adds the second below, because now there
    // is a text to word again.
    pane.onDXVerror(DXVClient::DXVLIBERROR(13), DXVClient::ErrorType(1));
    const QString english = pane.dxvError();
    QVERIFY(!english.isEmpty());
    MarkingTranslator marking("Utils::StringHelper");
    QCoreApplication::installTranslator(&marking);
    pane.retranslate();
    QCOMPARE(changed.count(), 2);
    // The translator wraps each text of its context in angle brackets, so the brackets show that
    // the error was looked up again in the new language.
    QCOMPARE(pane.dxvError(), QLatin1Char('<') + english + QLatin1Char('>'));
    // The plain text is back without another retranslate(), so the pane keeps the kind and code
    // and words them on each reading.
    QCoreApplication::removeTranslator(&marking);
    QCOMPARE(pane.dxvError(), english);
}

// Calls each entry point for share events while the pane has no share. All must return without
// touching a null share, changing the state from 0 or emitting a signal.
void TestSharePane::noShareLeavesTheStateAlone()
{
    SharePane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy state(&pane, &SharePane::shareStateChanged);
    QSignalSpy share(&pane, &SharePane::shareChanged);
    pane.connectWebcollab();
    pane.onShareStateChanged();
    pane.addShareNotifications(true, nullptr);
    pane.removeShareNotifications(nullptr);
    QCOMPARE(pane.shareState(), 0);
    QCOMPARE(state.count(), 0);
    QCOMPARE(share.count(), 0);
}

// The pane's window is a QWidget, which needs a full QApplication.
QTEST_MAIN(TestSharePane)
#include "tst_share_pane.moc"
