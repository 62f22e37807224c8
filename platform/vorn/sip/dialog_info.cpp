#include "vorn/sip/dialog_info.h"

#include <QXmlStreamReader>

namespace Vorn::Sip {

namespace {

const QLatin1String Namespace("urn:ietf:params:xml:ns:dialog-info");

struct Dialog
{
    QString direction;
    QString state;
    QString remoteName;
    QString remoteAddress;
};

// Reads the <dialog> element the reader stands on, to its end.
Dialog readDialog(QXmlStreamReader& reader)
{
    Dialog dialog;
    dialog.direction = reader.attributes().value(QLatin1String("direction")).toString();
    bool inRemote = false;
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            const QStringRef name = reader.name();
            if (depth == 2 && name == QLatin1String("state")) {
                dialog.state = reader.readElementText().trimmed();
                --depth;
            } else if (depth == 2 && name == QLatin1String("remote")) {
                inRemote = true;
            } else if (inRemote && depth == 3 && name == QLatin1String("identity")) {
                dialog.remoteName = reader.attributes().value(QLatin1String("display")).toString().trimmed();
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

} // namespace

std::optional<LineState> lineStateOf(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("dialog-info")
        || reader.namespaceUri() != Namespace)
        return std::nullopt;
    LineState line;
    line.state = LineState::Available;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("dialog")) {
            reader.skipCurrentElement();
            continue;
        }
        const Dialog dialog = readDialog(reader);
        const QString state = dialog.state.toLower();
        if (state == QLatin1String("confirmed")) {
            line.state = LineState::Busy;
            line.caller.clear();
        } else if (line.state != LineState::Busy
            && (state == QLatin1String("trying") || state == QLatin1String("proceeding")
                || state == QLatin1String("early"))) {
            const bool incoming = dialog.direction == QLatin1String("recipient");
            if (incoming || line.state != LineState::Ringing)
                line.state = incoming ? LineState::Ringing : LineState::Dialing;
            if (incoming)
                line.caller = dialog.remoteName.isEmpty() ? dialog.remoteAddress : dialog.remoteName;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return line;
}

} // namespace Vorn::Sip
