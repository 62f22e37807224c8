// Room-join links as they arrive from the command line, the single-instance channel or a page: a
// refused link carries no values, an accepted one no control character, and what the invitation
// writer makes of accepted values reads back the same. The writer keeps to Latin-1 ("?" for what
// lies outside it), and the reader takes text that is valid UTF-8 as UTF-8 before Latin-1, so the
// round trip is exact for values whose Latin-1 bytes are not UTF-8 at all, or are ASCII.
#include "Utils/rooms/my_room_helper.h"
#include "Utils/rooms/zarn_link.h"
#include "fuzz_support.h"

#include <QTextCodec>

using Utils::ZarnLink;

namespace {

bool hasControl(const QString& value)
{
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// What the writer's Latin-1 text becomes: "?" for every code unit outside it.
QString asWritten(const QString& value)
{
    return QString::fromLatin1(value.toLatin1());
}

// Latin-1 bytes that also read as UTF-8 (such as "\u00c3\u00a9") are taken as UTF-8 on purpose.
bool readsAsUtf8Too(const QStringList& values)
{
    // Joined as the link joins them, with ASCII between, so no sequence spans two values.
    const QByteArray bytes = values.join(QLatin1Char(';')).toLatin1();
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0
        && QString::fromLatin1(bytes) != QString::fromUtf8(bytes);
}

void check(const QString& payload)
{
    ZarnLink link;
    const ZarnLink::Problem problem = ZarnLink::parse(payload, &link);
    ZarnLink::decode(payload);
    FUZZ_CHECK(!ZarnLink::problemText(problem).isEmpty(), payload);
    const QStringList values = {link.call, link.chat, link.webcollab, link.jid};
    if (problem != ZarnLink::None) {
        for (const QString& value : values)
            FUZZ_CHECK(value.isEmpty(), payload);
        return;
    }
    for (const QString& value : values)
        FUZZ_CHECK(!hasControl(value), payload);
    const QString again = Utils::MyRoomHelper::invitationLink(link.call, link.chat, link.webcollab, link.jid);
    ZarnLink reread;
    FUZZ_CHECK(ZarnLink::parse(again, &reread) == ZarnLink::None, again);
    const QStringList written
        = {asWritten(link.call), asWritten(link.chat), asWritten(link.webcollab), asWritten(link.jid)};
    if (readsAsUtf8Too(written))
        return;
    FUZZ_CHECK((QStringList {reread.call, reread.chat, reread.webcollab, reread.jid}) == written, again);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses whether the rest is the link as given or the text it carries, so that
    // the fuzzer reaches the attribute reader without having to find valid Base64 first.
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    if (data[0] & 1)
        check(QStringLiteral("zarn:") + QString::fromLatin1(rest.toBase64()));
    else
        check(QString::fromUtf8(rest));
    return 0;
}
