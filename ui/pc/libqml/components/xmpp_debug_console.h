#pragma once

#include "libqml/window/qml_window.h"

#include <QList>
#include <QPointer>
#include <QString>

class QQuickItem;

namespace Vorn {
namespace Backend {
class ConsoleStream;
}
} // namespace Vorn

namespace Dialogs {
class FileDialog;
}

namespace QML {

// The XMPP debug console: the traffic of the XMPP back end's stream (stanzas sent and received,
// its debug, information and warning lines) and a way to send or receive raw XML, typed or from a
// script file, on that stream, all through the back end's Backend::ConsoleStream; without one the
// console stays hidden. A reconnection brings a new stream, which the console follows
// (followStream) from its sign-in on. The list keeps the last KeptRows rows. Always on top; it
// deletes itself when closed.
class XmppDebugConsole : public Window
{
    Q_OBJECT
public:
    static const char* const SceneUrl;
    // What the list shows of one line at most: laying out a stanza of a megabyte would hold the
    // window for seconds. The rest is counted in a row after it.
    static const int ShownChars = 64 * 1024;
    // The rows the list keeps (its scene's keptRows): the oldest go first.
    static const int KeptRows = 2000;

    XmppDebugConsole(Vorn::Backend::ConsoleStream* stream, QWidget* parent = nullptr);
    ~XmppDebugConsole() override;

    // Loads the scene afresh (an empty list), ties it to the stream's log and input and shows the
    // window. False, with the window left hidden, when the scene does not load, there is no stream
    // or a connection fails. Again while shown: the connections to the stream are not doubled.
    bool connectAndShow();
    // Null once the stream has gone.
    Vorn::Backend::ConsoleStream* stream() const;
    // The stream the console shows from now on: the list goes on with its log, and what the console
    // sends goes to it. Null shows nothing until the next.
    void followStream(Vorn::Backend::ConsoleStream* stream);

signals:
    void trafficUpdate(int message_type, const QString& text);
    // A script file's name (without directory) and text, for the stream to play.
    void runScritpData(const QString& name, const QString& data);

public slots:
    // Passes the line on to the list, no longer than ShownChars, and a row that counts the rest.
    // kind is a Backend::ConsoleStream::Kind. The back end redacts its lines before it tells them,
    // so the cut never shows part of a secret.
    void handleTrafficUpdate(int kind, const QString& text);
    void closeOnSignOut();
    // Asks for a script file; the chosen one goes to runScript().
    void openScript();
    // Reads the file and hands its text on (runScritpData); an empty or unreadable one is only
    // logged. A text of blanks only counts as empty.
    void runScript(const QString& file);

private:
    // Ties the scene to the stream in place of the ties before; false when there is no stream or a
    // tie fails.
    bool tie(QQuickItem* root);

    QPointer<Vorn::Backend::ConsoleStream> m_Stream;
    QList<QMetaObject::Connection> m_Ties;
    QPointer<Dialogs::FileDialog> m_ScriptDialog;
};

} // namespace QML
