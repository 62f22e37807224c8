#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The keyboard's way to the popups of the notification stack, which never take the keys by
// themselves: F6 in any of the program's windows gives the keys to the newest notice shown, F6 in a
// notice to the next older one and, past the oldest, back to the window they came from. Escape in a
// notice gives them back at once, as does its closing while it has them (unless another window of
// the program took them meanwhile, such as an answered call's). Within a notice Tab goes through its
// controls, each framed while it has the keys, and Space or Return presses one.
// F6 is the desktop's key for moving to the next part of a window, a notification bar among them; the
// notices are the program's notification bar. The filter watches only while notices are shown.
class NoticeKeys : public QObject
{
    Q_OBJECT

public:
    static constexpr Qt::Key Key = Qt::Key_F6;

    // The notices on the screen, newest first.
    using ShownNotices = std::function<QList<QWidget*>()>;

    NoticeKeys(ShownNotices shown, QObject* parent);
    ~NoticeKeys() override;

    void setWatching(bool watching);
    // A notice is being destroyed.
    void noticeGone(const QObject* notice);
    // The notice that has the keys; null when none has.
    QWidget* keyed() const { return m_Notice; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The notice the object belongs to; null for the program's other windows.
    QWidget* noticeOf(const QObject* object) const;
    // False when there is no notice to go to.
    bool step(QWidget* from);
    void giveKeys(QWidget* notice);
    void giveBack();

    ShownNotices m_Shown;
    QPointer<QWidget> m_From;
    QPointer<QWidget> m_Notice;
    // Compared only: a notice being destroyed is no QWidget any more.
    const QObject* m_NoticeObject = nullptr;
    bool m_Watching = false;
};
