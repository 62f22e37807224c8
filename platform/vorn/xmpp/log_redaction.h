#pragma once

#include <QString>

namespace Vorn {
namespace Xmpp {

// What an XMPP log line may not show: the contents of the SASL exchange (<auth>, <response>,
// <challenge> and <success> whose start tag declares the SASL namespace), of any <password> or
// <digest> element, of an upload slot's <header> named Authorization or Cookie (any letter case),
// and the values of data-form fields that hold a password (var "password" or
// "muc#roomconfig_roomsecret", or type "text-private"). Each such content becomes RedactedText,
// the mark every back end's log uses (Backend::LogRedaction).
// The text need not be well-formed: log lines are pieces of a stream, and an element left open
// is redacted up to the end of the text.
class LogRedaction
{
public:
    static const QString& RedactedText;

    static QString redact(const QString& text);
};

} // namespace Xmpp
} // namespace Vorn
