/*
 * Builds the edit entries for a text field's menu and turns a click on one of them into a signal
 * of this object. setSelectedText() stores the current selection, and createActions() reads it
 * together with the clipboard at the moment of the call. The returned actions are a snapshot: a
 * later selection or copy does not change them, so a menu needs a new set to reflect it.
 */
#include "Utils/actions/text_field_actions_handler.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

namespace Utils {

TextFieldActionsHandler::TextFieldActionsHandler(QObject* parent)
    : QObject(parent)
{
}

void TextFieldActionsHandler::setSelectedText(const QString& text)
{
    // An equal value emits nothing, which keeps a two-way property binding from looping.
    if (text == m_SelectedText)
        return;
    m_SelectedText = text;
    emit selectedTextChanged();
}

QAction* TextFieldActionsHandler::addAction(QList<QAction*>& actions, QObject* parent, const QString& text,
    QKeySequence::StandardKey key, void (TextFieldActionsHandler::*signal)())
{
    QAction* action = new QAction(text, parent);
    action->setShortcut(QKeySequence(key));
    // Signal to signal: the click is passed straight on, with no slot in between.
    connect(action, &QAction::triggered, this, signal);
    actions << action;
    return action;
}

QList<QAction*> TextFieldActionsHandler::createActions(QObject* parent, bool isPasswordField)
{
    QList<QAction*> actions;
    if (!m_SelectedText.isEmpty()) {
        addAction(actions, parent, tr("Cut"), QKeySequence::Cut, &TextFieldActionsHandler::cut)
            ->setEnabled(!isPasswordField);
        addAction(actions, parent, tr("Copy"), QKeySequence::Copy, &TextFieldActionsHandler::copy)
            ->setEnabled(!isPasswordField);
    }
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && !clipboard->text(QClipboard::Clipboard).isEmpty())
        addAction(actions, parent, tr("Paste"), QKeySequence::Paste, &TextFieldActionsHandler::paste);

    QAction* separator = new QAction(parent);
    separator->setSeparator(true);
    actions << separator;

    addAction(actions, parent, tr("Select All"), QKeySequence::SelectAll, &TextFieldActionsHandler::selectAll);
    return actions;
}

} // namespace Utils
