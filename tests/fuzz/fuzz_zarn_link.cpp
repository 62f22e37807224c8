// Room-join links as they arrive from the command line, the single-instance channel or a page: a
// refused link carries no values, an accepted one no control character, and what the invitation
// writer makes of accepted values reads back the same.
#include "Utils/rooms/my_room_helper.h"
#include "Utils/rooms/zarn_link.h"
#include "fuzz_support.h"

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
    FUZZ_CHECK(reread.call == link.call && reread.chat == link.chat && reread.webcollab == link.webcollab
            && reread.jid == link.jid,
        again);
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
