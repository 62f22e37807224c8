#pragma once

#include <QObject>
#include <QString>

namespace Vorn::Sip {

// The library's log as the SIP sub-session's, for a debug window: the SIP messages as they travel
// and the library's warnings and errors, each redacted (Backend::LogRedaction::redactSip) before
// it leaves here. One tap on the library's process-wide logging feeds every ProtocolLog alive;
// lines the library writes on its media threads arrive on each log's own thread. Nothing here
// writes to the program's log.
class ProtocolLog : public QObject
{
    Q_OBJECT
public:
    explicit ProtocolLog(QObject* parent = nullptr);
    ~ProtocolLog() override;

    // Taps the library's logging (once a process) and lets the signalling library write its
    // messages as they travel: after each change of the library's log level.
    static void tapTheLibrary();
    // Called by the tap, on any thread.
    static void tell(const QString& text);

signals:
    void line(const QString& text);
};

} // namespace Vorn::Sip
