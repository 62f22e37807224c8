// What the SIP back end reads itself of what a server or a peer sends, and of the login address the
// user types: the first byte picks the reader, the rest is its input.
// - a message summary (voice mail): a count, when there is one, is a number of at most nine digits;
// - a dialog-info document (busy lamp): a line state of the five there are; the first document a
//   line's subscription reads is read as a document alone is, and a second one after it still
//   gives one of the five;
// - the login address: a registrar on a port there is, at most the watched lines allowed, and the
//   registrar written back as a login address reads as the same registrar;
// - an SDP with SRTP keys: what is changed is told, and taking the keys onto the secure profile
//   again changes nothing; no line is added or lost;
// - the protocol log's redaction: a password on a line of its own, amid any text, never survives.
#include "fuzz_support.h"
#include "vorn/backend/log_redaction.h"
#include "vorn/sip/dialog_info.h"
#include "vorn/sip/login_address.h"
#include "vorn/sip/message_summary.h"
#include "vorn/sip/sdes_profile.h"

using Vorn::Sip::LineDialogs;
using Vorn::Sip::LineState;
using Vorn::Sip::LoginAddress;

namespace {

const QString Marker = QStringLiteral("s3cr3tZq");

bool isLineState(const std::optional<LineState>& state)
{
    return !state || (state->state >= LineState::Offline && state->state <= LineState::Busy);
}

void readSummary(const QByteArray& body)
{
    const std::optional<int> count = Vorn::Sip::newVoiceMessages(body);
    FUZZ_CHECK(!count || (*count >= 0 && *count <= 999999999), QString::fromUtf8(body));
}

void readDialogs(const QByteArray& input)
{
    // Two documents, split at the first form feed.
    const int split = input.indexOf('\f');
    const QByteArray first = split < 0 ? input : input.left(split);
    const std::optional<LineState> alone = Vorn::Sip::lineStateOf(first);
    FUZZ_CHECK(isLineState(alone), QString::fromUtf8(first));
    LineDialogs line;
    const std::optional<LineState> read = line.read(first);
    FUZZ_CHECK(read.has_value() == alone.has_value(), QString::fromUtf8(first));
    FUZZ_CHECK(!read || (read->state == alone->state && read->caller == alone->caller), QString::fromUtf8(first));
    if (split >= 0)
        FUZZ_CHECK(isLineState(line.read(input.mid(split + 1))), QString::fromUtf8(input));
}

void readLoginAddress(const QString& text)
{
    const std::optional<LoginAddress> address = LoginAddress::parse(text);
    if (!address)
        return;
    FUZZ_CHECK(address->port >= 1 && address->port <= 65535, text);
    FUZZ_CHECK(address->watched.size() <= LoginAddress::MaxWatched, text);
    FUZZ_CHECK(!address->host.isEmpty(), text);
    static const char* const names[] = {"udp", "tcp", "tls"};
    const QString host = address->host.contains(QLatin1Char(':')) ? QLatin1Char('[') + address->host + QLatin1Char(']')
                                                                  : address->host;
    const QString again = QStringLiteral("sip://%1:%2;transport=%3")
                              .arg(host)
                              .arg(address->port)
                              .arg(QLatin1String(names[int(address->transport)]));
    const std::optional<LoginAddress> reread = LoginAddress::parse(again);
    FUZZ_CHECK(reread, again);
    FUZZ_CHECK(reread->host == address->host && reread->port == address->port && reread->transport == address->transport
            && reread->registrarUri() == address->registrarUri(),
        again);
}

void readSdp(const QByteArray& sdp)
{
    bool changed = false;
    const QByteArray secure = Vorn::Sip::SdesProfile::keysOnSecureProfile(sdp, &changed);
    FUZZ_CHECK(changed == (secure != sdp), QString::fromUtf8(sdp));
    FUZZ_CHECK(secure.count('\n') == sdp.count('\n'), QString::fromUtf8(sdp));
    bool again = true;
    FUZZ_CHECK(Vorn::Sip::SdesProfile::keysOnSecureProfile(secure, &again) == secure && !again, QString::fromUtf8(sdp));
}

void readLog(const QString& text)
{
    // The text around the password's line cannot spell the marker.
    QString around = text;
    while (around.contains(Marker))
        around.remove(Marker);
    const int split = around.size() / 2;
    const QString line
        = around.left(split) + QStringLiteral("\npassword=") + Marker + QLatin1Char('\n') + around.mid(split);
    FUZZ_CHECK(!Vorn::Backend::LogRedaction::redactSip(line).contains(Marker), line);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0:
        readSummary(input);
        break;
    case 1:
        readDialogs(input);
        break;
    case 2:
        readLoginAddress(QString::fromUtf8(input));
        break;
    case 3:
        readSdp(input);
        break;
    default:
        readLog(QString::fromUtf8(input));
        break;
    }
    return 0;
}
