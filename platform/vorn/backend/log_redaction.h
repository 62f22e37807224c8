#pragma once

#include <QString>

class QRegularExpression;

namespace Vorn {
namespace Backend {

// What a back end's protocol log may not show before anyone reads it, in a debug window or the
// program's log: every secret becomes RedactedText. The XMPP back end's stanzas have their own
// rules (Xmpp::LogRedaction) on the same mark; SIP's are here.
class LogRedaction
{
public:
    static const QString RedactedText;

    // A SIP log line, a message as it travels or the library's own words: the response of digest
    // credentials (Authorization and Proxy-Authorization headers, also folded over lines), the
    // digits a SIP INFO carries as a tone (a PIN typed into a call: "Signal=" of a DTMF relay body),
    // the SRTP keys an SDP carries ("inline:" of a=crypto) and the value of anything named password,
    // passwd, ha1 or pin ("name=value", "name: value").
    static QString redactSip(const QString& text);

    // The text with what the second group of each of the expression's matches holds redacted.
    static QString redactCaptured(const QString& text, const QRegularExpression& expression);
    // The text with each lone surrogate replaced by U+FFFD: an expression refuses a text holding
    // one, which would then pass unredacted.
    static QString withValidSurrogates(const QString& text);
};

} // namespace Backend
} // namespace Vorn
