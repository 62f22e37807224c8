#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Backend {

// A back end's protocol stream as a debug console sees it: the lines of its log (traffic and
// notes, secrets redacted by the back end before they leave it), and protocol text to write on the
// stream or to take as if the service had sent it. A back end that has such a stream hands it out
// (Connection::consoleStream); a reconnection may bring another. The back end owns it.
class ConsoleStream : public QObject
{
    Q_OBJECT
public:
    // What a line is; the values are the console scene's.
    enum Kind {
        Debug = 1,
        Information = 2,
        Warning = 4,
        Received = 8,
        Sent = 16,
        Any = 31,
    };
    Q_ENUM(Kind)

    using QObject::QObject;

public slots:
    // Writes the text on the stream as it is, when the stream takes it; a refusal is logged.
    virtual void sendText(const QString& text) = 0;
    // Takes the text as if the service had sent it; a refusal is logged.
    virtual void receiveText(const QString& text) = 0;
    // Plays a script of texts to send and to take (the back end says its form); name only appears
    // in the log.
    virtual void playScript(const QString& name, const QString& script) = 0;

signals:
    // A line of the log, of a Kind. The back end may make them only while someone listens.
    void logged(int kind, const QString& text);
};

} // namespace Backend
} // namespace Vorn
