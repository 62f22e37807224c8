/*
 * Drives the group name dialog and the input window it derives from with key presses and button
 * clicks, and checks what a caller receives. Text goes in through the line edit, decides whether
 * OK is enabled, and leaves trimmed through the accepted signal on OK or Enter. An accepted or
 * cancelled window deletes itself, so tests that close one either follow it with a QPointer or
 * switch that attribute off and keep it on the stack. The later tests cover the derived dialog's
 * texts, length limit and retranslation.
 */
#include "Widgets/group_name_input.h"
#include "Widgets/input_widget.h"
#include "support/marking_translator.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Widgets::GroupNameInput;
using Widgets::InputWidget;

namespace {

QPushButton* okButton(InputWidget* input)
{
    return input->buttonBox()->button(QDialogButtonBox::Ok);
}

// Replaces the edit's text as a user would: select everything, then type.
void retype(InputWidget* input, const QString& text)
{
    // One Backspace removes the whole selection. It is a separate step because keyClicks sends
    // nothing for an empty string, and the old text would otherwise stay in the "nothing" case.
    input->nameEdit()->selectAll();
    QTest::keyClick(input->nameEdit(), Qt::Key_Backspace);
    QTest::keyClicks(input->nameEdit(), text);
}

} // namespace

class TstGroupNameInput : public QObject
{
    Q_OBJECT

private slots:
    void openedTextIsSelectedAndAcceptedTrimmed();
    void okFollowsTextAndAcceptEnabled_data();
    void okFollowsTextAndAcceptEnabled();
    void enablingAcceptAgain();
    void cancelClosesSilently();
    void windowShape();

    void addOrEdit_data();
    void addOrEdit();
    void nameIsAtMost256Characters();
    void textsFollowLanguageChange();
};

void TstGroupNameInput::openedTextIsSelectedAndAcceptedTrimmed()
{
    // The blanks around the name matter: the edit keeps them on opening, and trimming happens on
    // the way out through accepted.
    QPointer<InputWidget> input = new InputWidget(QStringLiteral("  Friends "), false);
    QSignalSpy accepted(input.data(), QOverload<const QString&>::of(&InputWidget::accepted));
    input->show();
    QVERIFY(QTest::qWaitForWindowExposed(input.data()));
    QCOMPARE(input->focusWidget(), input->nameEdit());
    QCOMPARE(input->nameEdit()->selectedText(), QStringLiteral("  Friends "));
    QVERIFY(okButton(input)->isEnabled());

    okButton(input)->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0).at(0).toString(), QStringLiteral("Friends"));
    // Closing only schedules the deletion, so the check keeps the event loop running until the
    // pointer clears.
    QTRY_VERIFY(!input);
}

void TstGroupNameInput::okFollowsTextAndAcceptEnabled_data()
{
    QTest::addColumn<bool>("acceptEnabled");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("okEnabled");

    // OK is enabled when accepting is on and the text has something besides blanks. "  Team  "
    // passes because "Team" is left after trimming, "   " fails because nothing is left, and with
    // accepting off even "Team" fails.
    QTest::newRow("word") << true << QStringLiteral("Team") << true;
    QTest::newRow("word in blanks") << true << QStringLiteral("  Team  ") << true;
    QTest::newRow("blanks only") << true << QStringLiteral("   ") << false;
    QTest::newRow("nothing") << true << QString() << false;
    QTest::newRow("accept off, word") << false << QStringLiteral("Team") << false;
    QTest::newRow("accept off, blanks") << false << QStringLiteral("  ") << false;
}

void TstGroupNameInput::okFollowsTextAndAcceptEnabled()
{
    QFETCH(bool, acceptEnabled);
    QFETCH(QString, typed);
    QFETCH(bool, okEnabled);

    // Opening with a non-blank text means the blank rows must turn OK off, not merely find it off.
    QPointer<InputWidget> input = new InputWidget(QStringLiteral("Old"), false);
    QSignalSpy accepted(input.data(), QOverload<const QString&>::of(&InputWidget::accepted));
    input->setAcceptEnabled(acceptEnabled);
    retype(input, typed);
    QCOMPARE(okButton(input)->isEnabled(), okEnabled);

    // Enter accepts exactly when OK could.
    QTest::keyClick(input->nameEdit(), Qt::Key_Return);
    QCOMPARE(accepted.count(), okEnabled ? 1 : 0);
    if (okEnabled) {
        QCOMPARE(accepted.at(0).at(0).toString(), typed.trimmed());
        QTRY_VERIFY(!input);
    } else {
        // Delivers a deletion that may already be scheduled, so that a window that had closed by
        // mistake would be gone by the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(input);
        delete input.data();
    }
}

void TstGroupNameInput::enablingAcceptAgain()
{
    InputWidget* input = new InputWidget(QStringLiteral("Team"), false);
    input->setAcceptEnabled(false);
    QVERIFY(!okButton(input)->isEnabled());
    input->setAcceptEnabled(true);
    QVERIFY(okButton(input)->isEnabled());

    // Switching accepting back on must judge the text again: with a single blank in the edit OK
    // stays disabled.
    retype(input, QStringLiteral(" "));
    input->setAcceptEnabled(false);
    input->setAcceptEnabled(true);
    QVERIFY(!okButton(input)->isEnabled());
    delete input;
}

void TstGroupNameInput::cancelClosesSilently()
{
    QPointer<InputWidget> input = new InputWidget(QStringLiteral("Team"), false);
    QSignalSpy accepted(input.data(), QOverload<const QString&>::of(&InputWidget::accepted));
    input->show();
    input->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    QTRY_VERIFY(!input);
    QCOMPARE(accepted.count(), 0);
}

void TstGroupNameInput::windowShape()
{
    InputWidget input(QStringLiteral("Team"), false);
    // The window lives on the stack, so closing must not delete it.
    input.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(input.helpContext(), QStringLiteral("addGroup"));
    QVERIFY(input.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(input.windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!input.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!input.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    // No scene: the form, not an empty view, fills the window.
    QVERIFY(!input.view()->isVisible());
    QVERIFY(input.nameEdit()->isVisible());
    QCOMPARE(input.findChild<QLineEdit*>(QStringLiteral("nameEdit")), input.nameEdit());
    input.setLabelText(QStringLiteral("<b>Name</b>"));
    QCOMPARE(input.nameLabel()->textFormat(), Qt::PlainText);
}

void TstGroupNameInput::addOrEdit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("addMode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    // A null name selects add mode, while an empty but non-null one selects edit mode; testing
    // isEmpty() would merge the two. OK is off in both, since neither holds text.
    QTest::newRow("null name adds") << QString() << true << "Add Group"
                                    << "Enter a group name";
    QTest::newRow("empty name edits") << QStringLiteral("") << false << "Edit Group"
                                      << "Edit group name";
    QTest::newRow("name edits") << QStringLiteral("Family") << false << "Edit Group"
                                << "Edit group name";
}

void TstGroupNameInput::addOrEdit()
{
    QFETCH(QString, name);
    QFETCH(bool, addMode);
    QFETCH(QString, title);
    QFETCH(QString, label);

    GroupNameInput input(name, false);
    input.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(input.addMode(), addMode);
    QCOMPARE(input.windowTitle(), title);
    QCOMPARE(input.nameLabel()->text(), label);
    QCOMPARE(input.nameEdit()->text(), name);
    QCOMPARE(okButton(&input)->isEnabled(), !name.isEmpty());
}

void TstGroupNameInput::nameIsAtMost256Characters()
{
    const QString longName(300, QLatin1Char('g'));
    // 200 characters fit below the limit, so the opened name arrives whole; the 300 typed later
    // are cut to 256.
    GroupNameInput input(longName.left(200), false);
    input.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy accepted(&input, QOverload<const QString&>::of(&InputWidget::accepted));
    QCOMPARE(input.nameEdit()->maxLength(), 256);
    // The limit keeps the opened name selected for overtyping.
    QCOMPARE(input.nameEdit()->selectedText(), longName.left(200));

    retype(&input, longName);
    QCOMPARE(input.nameEdit()->text().size(), 256);
    QTest::keyClick(input.nameEdit(), Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0).at(0).toString(), longName.left(256));
}

void TstGroupNameInput::textsFollowLanguageChange()
{
    // Both windows exist before the translator is installed, so their texts can change only by
    // reacting to the event.
    GroupNameInput adding(QString(), false);
    GroupNameInput editing(QStringLiteral("Family"), false);
    adding.setAttribute(Qt::WA_DeleteOnClose, false);
    editing.setAttribute(Qt::WA_DeleteOnClose, false);
    // The expected strings show that it wraps a source text in angle brackets, which tells a
    // translated text from an untranslated one.
    MarkingTranslator translator("Widgets::GroupNameInput");
    QCoreApplication::installTranslator(&translator);
    // QApplication posts the language change to top-level windows, so it is delivered here before
    // the texts are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(adding.windowTitle(), QStringLiteral("<Add Group>"));
    QCOMPARE(adding.nameLabel()->text(), QStringLiteral("<Enter a group name>"));
    QCOMPARE(editing.windowTitle(), QStringLiteral("<Edit Group>"));
    QCOMPARE(editing.nameLabel()->text(), QStringLiteral("<Edit group name>"));
    QCOMPARE(editing.nameEdit()->text(), QStringLiteral("Family"));
    QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(TstGroupNameInput)
#include "tst_group_name_input.moc"
