/*
 * Turns a dialog-info XML document into one state for a line: available, dialing, ringing or busy,
 * with the caller while it rings. Both public entries parse with dialogsOf, which hands the dialog
 * elements to readDialog, and then reduce the list with the inner lineStateOf. The free function
 * judges a document alone, while LineDialogs::read first keeps a dialog from falling behind the
 * state it had in the previous document. A document that fails to parse gives nullopt and leaves
 * that memory as it was.
 */
#include "vorn/sip/dialog_info.h"

#include "vorn/backend/utils/text_direction.h"

#include <QList>
#include <QXmlStreamReader>

namespace Vorn::Sip {

namespace {

const QLatin1String Namespace("urn:ietf:params:xml:ns:dialog-info");

// A dialog's states in the order a dialog goes through them; anything else is Unknown.
enum Progress { Unknown, Trying, Proceeding, Early, Confirmed, Terminated };

// Case is ignored; the numeric order of the result matters, since callers compare it by range and
// with qMax.
Progress progressOf(const QString& state)
{
    static const QHash<QString, Progress> progress = {{QStringLiteral("trying"), Trying},
        {QStringLiteral("proceeding"), Proceeding}, {QStringLiteral("early"), Early},
        {QStringLiteral("confirmed"), Confirmed}, {QStringLiteral("terminated"), Terminated}};
    return progress.value(state.toLower(), Unknown);
}

struct Dialog
{
    QString id;
    QString direction;
    Progress progress = Unknown;
    QString remoteName;
    QString remoteAddress;
};

// Reads the <dialog> element the reader stands on, to its end.
Dialog readDialog(QXmlStreamReader& reader)
{
    Dialog dialog;
    dialog.id = reader.attributes().value(QLatin1String("id")).toString();
    dialog.direction = reader.attributes().value(QLatin1String("direction")).toString();
    bool inRemote = false;
    int depth = 1;
    // Depth 1 is the dialog itself, 2 its children, 3 their children, so a state or identity
    // nested elsewhere is not taken; atEnd also stops the loop on malformed XML.
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            const QStringRef name = reader.name();
            if (depth == 2 && name == QLatin1String("state")) {
                dialog.progress = progressOf(reader.readElementText().trimmed());
                // readElementText has already consumed the end tag, so the branch for end elements
                // will not count it.
                --depth;
            } else if (depth == 2 && name == QLatin1String("remote")) {
                inRemote = true;
            } else if (inRemote && depth == 3 && name == QLatin1String("identity")) {
                // Shown as the caller: a name the other party chose.
                dialog.remoteName
                    = Utils::withoutReordering(reader.attributes().value(QLatin1String("display")).toString())
                          .trimmed();
                dialog.remoteAddress = reader.readElementText().trimmed();
                --depth;
            }
        } else if (reader.isEndElement()) {
            --depth;
            if (depth == 1)
                inRemote = false;
        }
    }
    return dialog;
}

// The document's dialogs; nothing when it is not well-formed dialog-info.
std::optional<QList<Dialog>> dialogsOf(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("dialog-info")
        || reader.namespaceUri() != Namespace)
        return std::nullopt;
    QList<Dialog> dialogs;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("dialog"))
            dialogs.append(readDialog(reader));
        else
            reader.skipCurrentElement();
    }
    // The loop above ends the same way at the root's end tag and at an error, so a truncated
    // document is told apart only here.
    if (reader.hasError())
        return std::nullopt;
    return dialogs;
}

LineState lineStateOf(const QList<Dialog>& dialogs)
{
    LineState line;
    line.state = LineState::Available;
    for (const Dialog& dialog : dialogs) {
        // A confirmed dialog outranks the rest wherever it stands in the list, and Busy carries no
        // caller.
        if (dialog.progress == Confirmed) {
            line.state = LineState::Busy;
            line.caller.clear();
        } else if (line.state != LineState::Busy && dialog.progress >= Trying && dialog.progress <= Early) {
            const bool incoming = dialog.direction == QLatin1String("recipient");
            // Ringing outranks Dialing: an outgoing dialog after an incoming one changes nothing,
            // while an incoming one after an outgoing one takes over.
            if (incoming || line.state != LineState::Ringing)
                line.state = incoming ? LineState::Ringing : LineState::Dialing;
            if (incoming)
                line.caller = dialog.remoteName.isEmpty() ? dialog.remoteAddress : dialog.remoteName;
        }
    }
    return line;
}

} // namespace

std::optional<LineState> lineStateOf(const QByteArray& document)
{
    const std::optional<QList<Dialog>> dialogs = dialogsOf(document);
    if (!dialogs)
        return std::nullopt;
    return lineStateOf(*dialogs);
}

std::optional<LineState> LineDialogs::read(const QByteArray& document)
{
    std::optional<QList<Dialog>> dialogs = dialogsOf(document);
    if (!dialogs)
        return std::nullopt;
    QHash<QString, int> reached;
    for (Dialog& dialog : *dialogs) {
        if (dialog.id.isEmpty() || dialog.progress == Unknown)
            continue;
        // A dialog remembered as Confirmed (4) and now reported early (3) stays Confirmed, so the
        // line remains Busy; one remembered as Terminated (5) cannot come back under the same id.
        dialog.progress = Progress(qMax(int(dialog.progress), m_Reached.value(dialog.id, Unknown)));
        reached.insert(dialog.id, dialog.progress);
    }
    // Only the last document's: what it no longer lists is over, and memory stays bounded by one document.
    m_Reached = reached;
    return lineStateOf(*dialogs);
}

} // namespace Vorn::Sip
