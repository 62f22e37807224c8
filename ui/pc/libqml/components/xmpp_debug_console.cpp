/*
 * Links a QML scene with the XMPP back end's console stream in both directions. connectAndShow()
 * loads the scene and has tie() connect it; text typed there goes straight to the stream, logged
 * lines return through handleTrafficUpdate(), and a script passes from openScript() to runScript()
 * and on to the stream. m_Ties holds the connections to the current stream, so followStream() can
 * move the console to another without reloading the scene.
 */
#include "libqml/components/xmpp_debug_console.h"

#include "Dialogs/file_dialog.h"
#include "libqml/window/qml_view.h"
#include "vorn/backend/console_stream.h"
#include "zu/core/logging/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QTextStream>

#include <algorithm>

namespace QML {

const char* const XmppDebugConsole::SceneUrl = "qrc:/windows/XmppDebugConsole/XmppDebugConsole.qml";

XmppDebugConsole::XmppDebugConsole(Vorn::Backend::ConsoleStream* stream, QWidget* parent)
    : Window(true, parent)
    , m_Stream(stream)
{
    ZU_LOG_DEBUG << "XmppDebugConsole created";
    // Closing also deletes the object, so whoever keeps a pointer to it needs a guarded one.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setTitle(tr("Debug Console"));
}

XmppDebugConsole::~XmppDebugConsole()
{
    ZU_LOG_DEBUG << "XmppDebugConsole destroyed";
}

Vorn::Backend::ConsoleStream* XmppDebugConsole::stream() const
{
    return m_Stream.data();
}

bool XmppDebugConsole::connectAndShow()
{
    ZU_LOG_INFO << "connectAndShow";
    const bool loaded = loadQML(QString::fromLatin1(SceneUrl));
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    // The order counts: tie() connects to the root without testing it, so the root is checked
    // first.
    const bool ready
        = loaded && root && tie(root) && ZU_CONNECT(root, SIGNAL(scriptedData()), this, SLOT(openScript()));
    ZU_LOG_INFO << "Xmpp debug console is " << (ready ? "ready" : "not ready") << " for action.";
    if (ready)
        showAndActivate();
    return ready;
}

void XmppDebugConsole::followStream(Vorn::Backend::ConsoleStream* stream)
{
    if (stream == m_Stream)
        return;
    // Set before tie(), which reads it; with null, tie() just drops the old connections.
    m_Stream = stream;
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    if (root)
        tie(root);
}

bool XmppDebugConsole::tie(QQuickItem* root)
{
    // The scene is new on each load; the stream is not: its ties are made afresh so that they
    // never double.
    for (const QMetaObject::Connection& connection : qAsConst(m_Ties))
        disconnect(connection);
    m_Ties.clear();
    Vorn::Backend::ConsoleStream* stream = m_Stream.data();
    if (!stream)
        return false;
    ZU_LOG_INFO << "Connecting the debug console to the XMPP stream";
    using Vorn::Backend::ConsoleStream;
    // The scene's signals are declared in QML and have no C++ member to point to, hence the
    // connections by name.
    m_Ties << ZU_CONNECT(root, SIGNAL(sendData(QString)), stream, SLOT(sendText(QString)))
           << ZU_CONNECT(root, SIGNAL(receiveData(QString)), stream, SLOT(receiveText(QString)))
           << ZU_CONNECT(this, &XmppDebugConsole::runScritpData, stream, &ConsoleStream::playScript)
           << ZU_CONNECT(stream, &ConsoleStream::logged, this, &XmppDebugConsole::handleTrafficUpdate);
    // A connection that failed converts to false, so one missing tie is enough to report failure.
    return std::all_of(m_Ties.cbegin(), m_Ties.cend(), [](const QMetaObject::Connection& tied) { return bool(tied); });
}

// A line of 70,000 characters is shown as its first 65,536 and a row that counts the other 4,464;
// if the cut would split a surrogate pair, it is 65,535 and 4,465.
void XmppDebugConsole::handleTrafficUpdate(int kind, const QString& text)
{
    if (text.size() <= ShownChars) {
        emit trafficUpdate(kind, text);
        return;
    }
    // Not between the halves of a character. The count has a row of its own: the list shows a
    // stanza indented, as far as it reads.
    const int shown = text.at(ShownChars - 1).isHighSurrogate() ? ShownChars - 1 : ShownChars;
    emit trafficUpdate(kind, text.left(shown));
    emit trafficUpdate(int(Vorn::Backend::ConsoleStream::Information),
        tr("\u2026 %1 more characters of the line above not shown").arg(text.size() - shown));
}

void XmppDebugConsole::closeOnSignOut()
{
    ZU_LOG_INFO << "App signed out, closing debug window.";
    close();
}

void XmppDebugConsole::openScript()
{
    ZU_LOG_INFO << "Open script";
    // One question at a time: a new one replaces a dialog still open.
    delete m_ScriptDialog;
    m_ScriptDialog = new Dialogs::FileDialog(this, Dialogs::FileDialog::OpenAnyFile, QString());
    // Makes the console the owner, so a dialog still open goes with it.
    m_ScriptDialog->setParent(this);
    ZU_CONNECT(m_ScriptDialog.data(), &Dialogs::FileDialog::fileSelected, this, &XmppDebugConsole::runScript);
    m_ScriptDialog->open();
}

void XmppDebugConsole::runScript(const QString& file)
{
    ZU_LOG_INFO << "run script: " << file;
    const QFileInfo info(file);
    // Also stops a directory or a path that does not exist, before anything is opened.
    if (!info.isFile() || info.size() == 0) {
        ZU_LOG_ERROR << "Not file or size 0";
        return;
    }
    QFile script(file);
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ZU_LOG_ERROR << "Failed to open script file.";
        return;
    }
    QTextStream stream(&script);
    // Has to come before readAll(); otherwise Qt 5 would decode the file with the locale's codec.
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    if (text.trimmed().isEmpty()) {
        ZU_LOG_ERROR << "Empty script file.";
        return;
    }
    // Reaches the stream's playScript() through the connection made in tie().
    emit runScritpData(info.fileName(), text);
}

} // namespace QML
