#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QAction;

namespace Utils {

// Cut, Copy, Paste and Select All for a QML text field. The entries edit nothing themselves: each
// emits a signal, and the focused field applies it to itself. The field keeps selectedText current.
class TextFieldActionsHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedText READ selectedText WRITE setSelectedText NOTIFY selectedTextChanged)

public:
    explicit TextFieldActionsHandler(QObject* parent = nullptr);

    QString selectedText() const { return m_SelectedText; }
    void setSelectedText(const QString& text);

    // New actions parented to parent (the menu that shows them), in menu order. Cut and Copy only
    // with a selection and never enabled for a password field; Paste only with text to paste.
    QList<QAction*> createActions(QObject* parent, bool isPasswordField);

signals:
    void copy();
    void cut();
    void paste();
    void selectAll();
    void selectedTextChanged();

private:
    QAction* addAction(QList<QAction*>& actions, QObject* parent, const QString& text, QKeySequence::StandardKey key,
        void (TextFieldActionsHandler::*signal)());

    QString m_SelectedText;
};

} // namespace Utils
