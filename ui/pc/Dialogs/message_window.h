#pragma once

#include "Widgets/popup_window.h"

#include <QDialogButtonBox>
#include <QVariant>

class QAbstractButton;
class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;

namespace Dialogs {

class MessageWindow;
class MessageWindowTestAnswer;

// Told of each box as it appears; the tests answer boxes through it.
class MessageWindowWatcher
{
public:
    virtual void messageWindowShown(MessageWindow* box) = 0;

protected:
    ~MessageWindowWatcher() = default;
};

// The program's message box: a popup around an inner dialog with the message (always plain text),
// an optional "Never ask again" check box and the buttons. The box never stores that choice: it
// reports it with its signals, and each caller keeps it under its own settings key.
//
// The non-blocking show* functions return the open box, which deletes itself when closed. The
// blocking exec* functions run the inner dialog's event loop and return 1 (accepted) or 0
// (rejected, closed in any other way, or deleted meanwhile); with a non-null clicked they report
// the standard button pressed, NoButton for none or for a button added with addButton.
class MessageWindow : public PopupWindow
{
    Q_OBJECT
public:
    // icon is the kind of box as a style standard pixmap: 9 information, 10 warning, 11 critical,
    // 12 question. With reportClicked the blocking functions can read which button was pressed.
    MessageWindow(QWidget* parent, const QString& title, const QString& text, bool reportClicked, int icon,
        QDialogButtonBox::StandardButtons buttons, bool alwaysOnTop, bool showNeverAskAgain, bool appModal);
    ~MessageWindow() override;

    QPushButton* addButton(const QString& text, QDialogButtonBox::ButtonRole role, bool isDefault);
    // An attachment of the caller's, e.g. the id of the item a question is about.
    void setData(const QVariant& data);
    QVariant data() const;
    // False when the box has no such button.
    bool setFocusButton(QDialogButtonBox::StandardButton which);
    // Confirms a pending question from code: messageAccepted(false), then the box closes.
    void acceptAndClose();

    void setVisible(bool visible) override;

    static MessageWindow* showCritical(const QString& title, const QString& text, bool alwaysOnTop,
        QDialogButtonBox::StandardButtons buttons, QWidget* parent = nullptr);
    static MessageWindow* showWarning(const QString& title, const QString& text, bool alwaysOnTop,
        QDialogButtonBox::StandardButtons buttons, QWidget* parent = nullptr);
    // Shown and activated after delayMs milliseconds (the next event-loop turn for 0); the box
    // exists, and can be connected, at once.
    static MessageWindow* showInformation(const QString& title, const QString& text, bool alwaysOnTop, int delayMs,
        QDialogButtonBox::StandardButtons buttons, bool showNeverAskAgain, QWidget* parent = nullptr);
    static MessageWindow* showQuestion(const QString& title, const QString& text, bool alwaysOnTop,
        QDialogButtonBox::StandardButtons buttons, bool showNeverAskAgain, bool appModal, QWidget* parent = nullptr);

    static int execCritical(const QString& title, const QString& text, bool alwaysOnTop,
        QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked,
        QWidget* parent = nullptr);
    static int execWarning(const QString& title, const QString& text, bool alwaysOnTop,
        QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked,
        QWidget* parent = nullptr);
    static int execInformation(const QString& title, const QString& text, bool alwaysOnTop,
        QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked, bool showNeverAskAgain,
        bool appModal, QWidget* parent = nullptr);
    // Note appModal third here, unlike showQuestion and execInformation.
    static int execQuestion(const QString& title, const QString& text, bool appModal, bool alwaysOnTop,
        QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton* clicked,
        QDialogButtonBox::StandardButton focusButton, QWidget* parent = nullptr);

    // One watcher at a time (null for none); returns the one it replaces.
    static MessageWindowWatcher* setWatcher(MessageWindowWatcher* watcher);

signals:
    void messageRejected(bool dontAskAgain);
    void messageAccepted(bool dontAskAgain);
    void accepted(bool accepted, bool dontAskAgain);
    void closed();

public slots:
    void clicked(QAbstractButton* button);
    void closeMessage();
    void newerAskAgainStateChanged(int state);
    void dialogRejected();
    void dialogAccepted();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // It reads what the box shows and presses its controls.
    friend class MessageWindowTestAnswer;

    void buildForm(const QString& text, QDialogButtonBox::StandardButtons buttons, bool showNeverAskAgain);
    void showIcon();
    void retranslate();
    static int execBox(MessageWindow* box, QDialogButtonBox::StandardButton* clicked);

    QDialog* m_Dialog = nullptr;
    QLabel* m_IconLabel = nullptr;
    QLabel* m_MessageText = nullptr;
    QCheckBox* m_NeverAskAgain = nullptr;
    QDialogButtonBox* m_ButtonBox = nullptr;
    int m_Icon;
    bool m_DontAskAgain = false;
    QVariant m_Data;
};

} // namespace Dialogs
