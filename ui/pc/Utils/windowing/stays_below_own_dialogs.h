#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Utils {

// The program's own dialogs: Qt's dialogs (the file dialog among them), the widget windows
// (preferences, message boxes, questions) and the windows that call themselves one.
namespace OwnDialogs {

void markAsDialog(QWidget* window);
bool isDialog(const QWidget* window);
// The visible ones, besides except.
QList<QWidget*> shown(const QWidget* except);

} // namespace OwnDialogs

// Keeps a window that stays on top of other programs' windows below the program's own dialogs:
// while one of them shows, the window is an ordinary one, and it stays on top again once they
// have all gone. A child of the window.
class StaysBelowOwnDialogs : public QObject
{
    Q_OBJECT
public:
    explicit StaysBelowOwnDialogs(QWidget* window);

    // The user's choice; applied at once.
    void setOnTop(bool onTop);
    bool onTop() const { return m_OnTop; }
    bool dialogShown() const;
    // Brings the dialogs shown back above the window, after it was raised.
    void raiseDialogs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QPointer<QWidget> m_Window;
    bool m_OnTop = false;
    bool m_Scheduled = false;
};

} // namespace Utils
