// The single-instance channel's frames: the bytes of successive connections, cut into pieces at
// points the fuzzer chooses. The same messages and refusals result however the bytes are cut; a
// refused or unfinished frame delivers no text; a message goes back through the writer to the very
// bytes it came from. Each message then goes through the running instance's reading of it.
#include "fuzz_support.h"
#include "instance_messages.h"
#include "qtsingleapplication/instance_frame_reader.h"
#include "qtsingleapplication/qt_single_application.h"

#include <QtEndian>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Outcome
{
    InstanceFrameReader::State state;
    QString message;
    QByteArray frame; // the bytes the reader took

    bool operator==(const Outcome& other) const
    {
        return state == other.state && message == other.message && frame == other.frame;
    }
};

// One frame per connection, connection after connection, until a frame is refused or the bytes end.
std::vector<Outcome> readFrames(const QList<QByteArray>& pieces, int limit)
{
    std::vector<Outcome> outcomes;
    auto reader = std::make_unique<InstanceFrameReader>(limit);
    QByteArray taken;
    for (QByteArray piece : pieces) {
        while (!piece.isEmpty()) {
            const int count = reader->add(piece);
            FUZZ_CHECK(count >= 0 && count <= piece.size(), QString::number(count));
            taken += piece.left(count);
            piece.remove(0, count);
            if (reader->state() == InstanceFrameReader::Incomplete) {
                FUZZ_CHECK(piece.isEmpty() && reader->wanted() > 0, QString::number(reader->wanted()));
                break;
            }
            FUZZ_CHECK(reader->wanted() == 0, QString::number(reader->wanted()));
            outcomes.push_back({reader->state(), reader->message(), taken});
            if (reader->state() != InstanceFrameReader::Complete)
                return outcomes;
            reader = std::make_unique<InstanceFrameReader>(limit);
            taken.clear();
        }
    }
    outcomes.push_back({reader->state(), reader->message(), taken});
    return outcomes;
}

quint32 lengthField(const QByteArray& frame)
{
    return qFromBigEndian<quint32>(frame.constData());
}

void checkOutcome(const Outcome& outcome, int limit)
{
    const QByteArray& frame = outcome.frame;
    const QString hex = QString::fromLatin1(frame.left(64).toHex());
    switch (outcome.state) {
    case InstanceFrameReader::Complete:
        FUZZ_CHECK(instanceFrame(outcome.message, limit) == frame, hex);
        return;
    case InstanceFrameReader::TooLong:
        FUZZ_CHECK(frame.size() == InstanceFrameReader::headerSize && lengthField(frame) > quint32(limit), hex);
        break;
    case InstanceFrameReader::NotUtf8:
        FUZZ_CHECK(frame.size() >= InstanceFrameReader::headerSize
                && quint32(frame.size() - InstanceFrameReader::headerSize) == lengthField(frame),
            hex);
        break;
    case InstanceFrameReader::Incomplete:
        FUZZ_CHECK(frame.size() < InstanceFrameReader::headerSize
                || quint32(frame.size() - InstanceFrameReader::headerSize) < lengthField(frame),
            hex);
        break;
    }
    FUZZ_CHECK(outcome.message.isEmpty(), hex);
}

// The running instance's reading: a room-join link is a trimmed piece of the message that no "--"
// cuts, one per "--zarn:" at most; a restart drops every link and call request.
void checkHandling(const QString& message)
{
    InstanceMessages::isActivate(message);
    const QStringList links = InstanceMessages::messageLinks(message);
    FUZZ_CHECK(links.size() <= message.toLower().count(QLatin1String("--zarn:")), message);
    for (const QString& link : links) {
        FUZZ_CHECK(link == link.trimmed() && !link.contains(QLatin1String("--")) && message.contains(link), link);
    }
    const QStringList arguments = message.split(QLatin1Char(' '));
    const QStringList kept = InstanceMessages::restartArguments(arguments);
    FUZZ_CHECK(kept.size() <= arguments.size(), message);
    for (const QString& argument : kept) {
        const QString lower = argument.trimmed().toLower();
        FUZZ_CHECK(!lower.startsWith(QLatin1String("--zarn:")) && !lower.startsWith(QLatin1String("--callto:"))
                && arguments.contains(argument),
            argument);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // From the end of the input: the limit (small, so that the fuzzer reaches it, or the channel's
    // own) and the cutting points; the rest is the stream.
    FuzzedDataProvider provider(data, size);
    const int limit
        = provider.ConsumeBool() ? QtSingleApplication::maxMessageSize : provider.ConsumeIntegralInRange(0, 512);
    std::vector<int> cuts(provider.ConsumeIntegralInRange(0, 16));
    for (int& cut : cuts)
        cut = provider.ConsumeIntegral<uint16_t>();
    const std::vector<char> rest = provider.ConsumeRemainingBytes<char>();
    const QByteArray stream(rest.data(), int(rest.size()));

    for (int& cut : cuts)
        cut %= stream.size() + 1;
    std::sort(cuts.begin(), cuts.end());
    QList<QByteArray> pieces;
    int from = 0;
    for (const int cut : cuts) {
        pieces.append(stream.mid(from, cut - from));
        from = cut;
    }
    pieces.append(stream.mid(from));

    const std::vector<Outcome> whole = readFrames({stream}, limit);
    FUZZ_CHECK(readFrames(pieces, limit) == whole, QString::number(pieces.size()));
    for (const Outcome& outcome : whole) {
        checkOutcome(outcome, limit);
        if (outcome.state == InstanceFrameReader::Complete)
            checkHandling(outcome.message);
    }
    return 0;
}
