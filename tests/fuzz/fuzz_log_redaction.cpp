// The XMPP console's log lines (LogRedaction): a secret in any of the places that hold one (the SASL
// exchange, a password or digest element, a password field's value), set among arbitrary stream
// text before and after it, closed or left open, never survives. Text without markup is left as it
// is, and redacting again changes nothing.
#include "fuzz_support.h"
#include "vorn/xmpp/log_redaction.h"

using Vorn::Xmpp::LogRedaction;

namespace {

const QString Marker = QStringLiteral("s3cr3tZq");
const QString Sasl = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");

// The secret's element: start tag, end tag; %1 is the quote, %2 the SASL namespace.
struct Form
{
    const char* start;
    const char* end;
};

const Form Forms[] = {
    {"<auth xmlns=%1%2%1 mechanism=%1PLAIN%1>", "</auth>"},
    {"<response xmlns=%1%2%1>", "</response>"},
    {"<challenge xmlns=%1%2%1>", "</challenge>"},
    {"<success xmlns=%1%2%1>", "</success>"},
    {"<s:auth xmlns:s=%1%2%1 mechanism=%1SCRAM-SHA-1%1>", "</s:auth>"},
    {"<password>", "</password>"},
    {"<q:password>", "</q:password>"},
    {"<digest>", "</digest>"},
    {"<field var=%1password%1><value>", "</value></field>"},
    {"<field type=%1text-private%1 var=%1pin%1><value>", "</value></field>"},
    {"<field var = %1muc#roomconfig_roomsecret%1 type=%1text-single%1><value>", "</value></field>"},
    {"<x:field var=%1password%1><x:value>", "</x:value></x:field>"},
};

// Arbitrary text that cannot spell the marker.
QString withoutMarker(QString text)
{
    while (text.contains(Marker))
        text.remove(Marker);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // First byte: the form, the quote and whether the element is closed; second: where the rest
    // splits into the text before and the text after; a third part, up to a "<", goes into the
    // secret itself.
    const uint8_t mode = data[0];
    const QString rest = FuzzSupport::text(data + 2, size - 2);
    const int split = rest.size() * data[1] / 256;
    const QString before = withoutMarker(rest.left(split));
    QString after = withoutMarker(rest.mid(split));
    const int cut = after.indexOf(QLatin1Char('<'));
    const QString inSecret = cut < 0 ? after : after.left(cut);
    const Form& form = Forms[(mode & 0x0f) % (sizeof(Forms) / sizeof(Forms[0]))];
    const QString quote = (mode & 0x10) ? QStringLiteral("\"") : QStringLiteral("'");
    const bool closed = !(mode & 0x20);
    const QString secret = Marker + inSecret.left(64);
    const QString line = before + QString::fromLatin1(form.start).arg(quote, Sasl) + secret
        + (closed ? QString::fromLatin1(form.end) : QString()) + after;

    const QString shown = LogRedaction::redact(line);
    FUZZ_CHECK(!shown.contains(Marker), line);
    FUZZ_CHECK(LogRedaction::redact(shown) == shown, line);
    // Text without markup is no log of secrets.
    const QString plain = FuzzSupport::text(data, size);
    if (!plain.contains(QLatin1Char('<')))
        FUZZ_CHECK(LogRedaction::redact(plain) == plain, plain);
    return 0;
}
