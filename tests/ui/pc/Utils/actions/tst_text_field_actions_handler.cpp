/*
 * Checks which edit actions a text field's context menu gets and what they do. Each test gives the
 * handler a selection, and the menu tests also fill the clipboard before calling createActions(),
 * since the resulting list depends on both as well as on the password flag. The list is compared
 * as words through describe(), and triggering the actions has to come back as the handler's own
 * signals. The last test covers the selected text alone, which has to notify only when it changes.
 */
#include "Utils/actions/text_field_actions_handler.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

class TstTextFieldActionsHandler : public QObject
{
    Q_OBJECT

private slots:
    void entriesFollowSelectionClipboardAndField_data();
    void entriesFollowSelectionClipboardAndField();
    void eachEntryEmitsItsSignal();
    void selectedTextNotifiesOnlyOnChange();

private:
    static QStringList describe(const QList<QAction*>& actions);
};

// One word per entry: its text, "-" for a separator, "(off)" appended when disabled.
QStringList TstTextFieldActionsHandler::describe(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* action : actions) {
        if (action->isSeparator())
            out << QStringLiteral("-");
        else
            out << action->text() + (action->isEnabled() ? QString() : QStringLiteral("(off)"));
    }
    return out;
}

void TstTextFieldActionsHandler::entriesFollowSelectionClipboardAndField_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("clipboard"); // "" empty, "image" non-text data, else that text
    QTest::addColumn<bool>("password");
    QTest::addColumn<QStringList>("entries");

    // The separator and Select All are expected in every row; only the entries before them vary.
    QTest::newRow("nothing") << ""
                             << "" << false << QStringList {"-", "Select All"};
    QTest::newRow("non-text clipboard") << ""
                                        << "image" << false << QStringList {"-", "Select All"};
    QTest::newRow("clipboard text") << ""
                                    << "abc" << false << QStringList {"Paste", "-", "Select All"};
    QTest::newRow("selection") << "sel"
                               << "" << false << QStringList {"Cut", "Copy", "-", "Select All"};
    QTest::newRow("selection and clipboard")
        << "sel"
        << "abc" << false << QStringList {"Cut", "Copy", "Paste", "-", "Select All"};
    // In a password field Cut and Copy stay in the list but are disabled, while Paste is still
    // offered.
    QTest::newRow("password field with selection")
        << "sel"
        << "abc" << true << QStringList {"Cut(off)", "Copy(off)", "Paste", "-", "Select All"};
}

void TstTextFieldActionsHandler::entriesFollowSelectionClipboardAndField()
{
    QFETCH(QString, selection);
    QFETCH(QString, clipboard);
    QFETCH(bool, password);
    QFETCH(QStringList, entries);

    if (clipboard == QLatin1String("image")) {
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
        QGuiApplication::clipboard()->setMimeData(data);
    } else {
        // The clipboard is shared by the whole application, so each row writes it anew; otherwise
        // content from the row before would decide whether Paste appears.
        QGuiApplication::clipboard()->setText(clipboard);
    }

    Utils::TextFieldActionsHandler handler;
    handler.setSelectedText(selection);
    QMenu menu;
    const QList<QAction*> actions = handler.createActions(&menu, password);
    QCOMPARE(describe(actions), entries);
    // The menu has to be the parent of every action, the separator included, so that they are
    // deleted with it.
    for (QAction* action : actions)
        QCOMPARE(action->parent(), &menu);
}

void TstTextFieldActionsHandler::eachEntryEmitsItsSignal()
{
    // Clipboard text and a selection together give the full list: Cut 0, Copy 1, Paste 2,
    // separator 3, Select All 4.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    Utils::TextFieldActionsHandler handler;
    handler.setSelectedText(QStringLiteral("sel"));
    QSignalSpy cut(&handler, &Utils::TextFieldActionsHandler::cut);
    QSignalSpy copy(&handler, &Utils::TextFieldActionsHandler::copy);
    QSignalSpy paste(&handler, &Utils::TextFieldActionsHandler::paste);
    QSignalSpy selectAll(&handler, &Utils::TextFieldActionsHandler::selectAll);

    QMenu menu;
    const QList<QAction*> actions = handler.createActions(&menu, false);
    // A wrong size ends the test here, before the fixed indexes below could run past the list.
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions[0]->shortcut(), QKeySequence(QKeySequence::Cut));
    QCOMPARE(actions[4]->shortcut(), QKeySequence(QKeySequence::SelectAll));
    // The separator is triggered too and must not add to the counts: each signal is expected
    // exactly once over the whole loop.
    for (QAction* action : actions)
        action->trigger();
    QCOMPARE(QList<int>({cut.count(), copy.count(), paste.count(), selectAll.count()}), QList<int>({1, 1, 1, 1}));
}

void TstTextFieldActionsHandler::selectedTextNotifiesOnlyOnChange()
{
    Utils::TextFieldActionsHandler handler;
    QSignalSpy changed(&handler, &Utils::TextFieldActionsHandler::selectedTextChanged);
    // The first call changes the text (count 1), the second repeats it (still 1), and the third
    // clears it (count 2).
    handler.setSelectedText(QStringLiteral("a"));
    handler.setSelectedText(QStringLiteral("a"));
    handler.setSelectedText(QString());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(handler.selectedText(), QString());
}

QTEST_MAIN(TstTextFieldActionsHandler)
#include "tst_text_field_actions_handler.moc"
