#pragma once

#include <QObject>
#include <QTimer>

namespace Os {

// Hands the heap's free pages back to the system a while after something large has gone (a chat
// window with its page): the C library keeps freed memory for later use, and the web engine frees
// what a page held only after the page has gone. Requests that come close together trim once.
// aboutToTrim() comes just before the trim: what a garbage collector frees there goes back with it.
class HeapTrim : public QObject
{
    Q_OBJECT

public:
    static constexpr int DelayMs = 1000;

    explicit HeapTrim(QObject* parent = nullptr);

    void request() { m_Timer.start(); }

signals:
    void aboutToTrim();

private:
    QTimer m_Timer;
};

} // namespace Os
