#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Utils {

// The program's own dialogs: Qt's dialogs (the file dialog among them), the widget windows
// (preferences, message boxes, questions) and the windows that call themselves one (the QML
// dialogs). Besides them, the windows the user works in (the communications windows) mark
// themselves so that a window on top does not cover them.
namespace OwnDialogs {

void markAsDialog(QWidget* window);
bool isDialog(const QWidget* window);
void markAsWorkWindow(QWidget* window);
bool isWorkWindow(const QWidget* window);
// The visible dialogs, besides except.
QList<QWidget*> shown(const QWidget* except);
// The visible work windows whose frame overlaps the window's.
QList<QWidget*> overlapping(const QWidget* window);

} // namespace OwnDialogs

// Keeps a window that stays on top of other programs' windows below the program's own windows:
// while one of the program's dialogs shows, or one of its work windows overlaps it, the window is
// an ordinary one, and it stays on top again once they have gone or moved away. A child of the
// window.
class StaysBelowOwnDialogs : public QObject
{
    Q_OBJECT
public:
    explicit StaysBelowOwnDialogs(QWidget* window);

    // The user's choice; applied at once.
    void setOnTop(bool onTop);
    bool onTop() const { return m_OnTop; }
    // A dialog shows, or a work window overlaps the window.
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
