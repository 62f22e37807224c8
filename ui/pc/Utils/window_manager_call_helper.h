#pragma once

#include <QObject>

namespace Utils {

// The call side of the communications-window manager. What exists of it so far: the signals
// that tell when the incoming-call ringer starts and stops, which the busy-lamp alert follows.
class WindowManagerCallHelper : public QObject
{
    Q_OBJECT
public:
    explicit WindowManagerCallHelper(QObject* parent);

signals:
    void playingIncomingCallAlert();
    void stoppingIncomingCallAlert();
};

} // namespace Utils
