/*
 * Composes the invitation to a room as plain text and as HTML, then puts both on the clipboard or
 * hands the plain one to the mail program. A copy or send first goes through waitForGuestLink:
 * with a controller and a guest handler it sends a request, and the ready slot it was given
 * finishes the work with the received text; otherwise the invitation goes out at once without that
 * text. Both ways meet in the static composeInvitation, which draws on linkAttributes and
 * conferenceNumber. m_Pending and m_PendingFailed hold the wait between click and answer, and
 * stopWaiting has to clear them before another request can start.
 */
#include "Utils/rooms/my_room_helper.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/my_room/controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/utils/phone_number_parser.h"
#include "zu/core/logging/logging.h"
#include "zu/sip/uri.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

namespace Utils {

namespace {

using Key = Vorn::Contacts::Properties;
using ConfigId = Vorn::Configuration::Id;

QString roomProperty(const Vorn::Contacts::IContact* contact, int key)
{
    // A null contact reads like a contact without the property, so callers need to test for an
    // empty string and nothing else.
    return contact ? contact->getPropertyValue(key).toString() : QString();
}

// The number callers dial: the room's own, else the bridge's where rooms run on the bridge.
QString conferenceNumber(const Vorn::Contacts::IContact* contact, const Vorn::Configuration::Config* config)
{
    // The room's own number wins even with the bridge flag set. With no own number and the flag
    // off, the result is empty, and callers then leave out the call and the audio section.
    const QString own = roomProperty(contact, Key::MyRoomDialInNumber);
    if (!own.isEmpty() || !Vorn::Configuration::flag(config, ConfigId::RoomsUseConferenceBridge))
        return own;
    return roomProperty(contact, Key::MyRoomConferenceNumber);
}

// The number as a SIP address in the user's own domain.
QString sipAddress(const QString& number, const Vorn::Contacts::IContact* contact)
{
    QString domain = contact ? contact->getJid().section(QLatin1Char('@'), 1) : QString();
    if (domain.isEmpty())
        domain = QStringLiteral("localhost");
    const QString normalized = Vorn::Utils::PhoneNumberParser::normalizePhoneNumber(number);
    return UTQS(Zu::Sip::UriPtr(Zu::Sip::Uri::parse(QStringLiteral("sip:%1@%2").arg(normalized, domain))), false);
}

// Text inside HTML: escaped, and blanks and line ends kept as written.
QString htmlText(const QString& text)
{
    // Escaping has to come first: done later, it would also escape the "&" of "&nbsp;" and the "<"
    // of "<br />". "a & b" becomes "a&nbsp;&amp;&nbsp;b".
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br />"));
    return escaped;
}

QString anchor(const QString& href, const QString& content)
{
    // The href is escaped here because it stands between double quotes, but content goes in as it
    // is and must already be HTML. Both places are filled by one arg() call, so a "%20" in the
    // address is not taken for a place marker.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), content);
}

// Addresses from the service become links only when they lead to a web page.
bool isWebAddress(const QString& address)
{
    // An address without a scheme, such as "example.com/room", yields an empty scheme here and so
    // stays text.
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A web address as a link with the given text; any other address as the escaped text after it.
QString webLink(const QString& address, const QString& content)
{
    if (isWebAddress(address))
        return anchor(address, content);
    // content is HTML, so it is compared with the escaped address. When the address serves as its
    // own label it is shown once; with another label the result reads "label: address".
    return content == address.toHtmlEscaped() ? content : content + QStringLiteral(": ") + address.toHtmlEscaped();
}

QString bold(const QString& text, bool html)
{
    // Adds the tags without escaping, so for HTML the caller passes text that is HTML already,
    // line breaks included.
    return html ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
}

// Appends a dial-pad suffix: "," and the digits, closed by "#" unless they end in "#" or "*".
void appendDigits(QString& line, const QString& digits)
{
    if (digits.isEmpty())
        return;
    // Number "100" with id "77" and PIN "12*" grows to "100,77#" and then to "100,77#,12*". As
    // digits is not empty, the end of the line tested below is the end of the digits.
    line += QLatin1Char(',') + digits;
    if (!line.endsWith(QLatin1Char('#')) && !line.endsWith(QLatin1Char('*')))
        line += QLatin1Char('#');
}

} // namespace

MyRoomHelper::MyRoomHelper(Vorn::Sessions::SessionManagerBase* session, QObject* parent)
    : QObject(parent)
    , m_Session(session)
{
}

const Vorn::Contacts::IContact* MyRoomHelper::ownContact() const
{
    // m_Session is a QPointer and turns null once the session is destroyed. The null then passes
    // through ownContact to composeInvitation, which answers it with an empty text.
    Vorn::Contacts::Contacts* contacts = m_Session ? m_Session->contactsManager().data() : nullptr;
    return contacts ? contacts->getContact(0) : nullptr;
}

const Vorn::Configuration::Config* MyRoomHelper::configuration() const
{
    return m_Session ? m_Session->getConfig() : nullptr;
}

QString MyRoomHelper::invitationLink(
    const QString& call, const QString& chat, const QString& webcollab, const QString& jid)
{
    QStringList attributes;
    // The order of this table is the order in the link. The names must match those slotFor knows
    // in the link reader, which refuses a link with an unknown name as a whole.
    const QPair<const char*, QString> values[]
        = {{"call", call}, {"chat", chat}, {"webcollab", webcollab}, {"jid", jid}};
    for (const auto& value : values) {
        // The reader ends a value at its double quote, so such a value cannot travel.
        if (!value.second.isEmpty() && !value.second.contains(QLatin1Char('"')))
            attributes << QStringLiteral("%1=\"%2\"").arg(QLatin1String(value.first), value.second);
    }
    // ZarnLink::parse accepts this bare form and returns four empty values.
    if (attributes.isEmpty())
        return QStringLiteral("zarn:");
    return QStringLiteral("zarn:") + QString::fromLatin1(attributes.join(QLatin1Char(';')).toLatin1().toBase64());
}

MyRoomHelper::LinkAttributes MyRoomHelper::linkAttributes(
    const Vorn::Contacts::IContact* contact, const Vorn::Configuration::Config* config)
{
    LinkAttributes link;
    if (!contact)
        return link;
    const QString number = conferenceNumber(contact, config);
    // Without the audio flag or a number the call stays empty, even if the room has an id or a
    // PIN.
    if (Vorn::Configuration::flag(config, ConfigId::AudioCalls) && !number.isEmpty()) {
        link.call = sipAddress(number, contact);
        const QString id = roomProperty(contact, Key::MyRoomConferenceId);
        const QString pin = roomProperty(contact, Key::MyRoomSecurityPin);
        // Id "77" and PIN "12" add ";77#12#" to the address; a PIN alone adds ";12#". The PIN
        // brings the semicolon itself when no id has done so.
        if (!id.isEmpty())
            link.call += QLatin1Char(';') + id + QLatin1Char('#');
        if (!pin.isEmpty())
            link.call += (id.isEmpty() ? QStringLiteral(";") : QString()) + pin + QLatin1Char('#');
    }
    // A null configuration gives an empty protocol list, which cannot match below. The pattern
    // matches anywhere in the text, so "sip,xmpp" passes.
    const QString protocols = config ? config->text(ConfigId::ChatProtocols) : QString();
    if (Vorn::Configuration::flag(config, ConfigId::LocalCommsHistory)
        && protocols.contains(QRegularExpression(QStringLiteral("im|xmpp")))) {
        // Chat address and jid travel together. ZarnUrlHandler looks the room up through the jid
        // when there is one and uses the chat value from the link only without it.
        link.chat = roomProperty(contact, Key::MyRoomChatAddress);
        link.jid = contact->getJid();
    }
    // When this stays empty, both the link attribute and the "Others" section of the invitation
    // disappear.
    if (Vorn::Configuration::flag(config, ConfigId::WebCollaboration)
        && !Vorn::Configuration::flag(config, ConfigId::MultipleDesktopShares))
        link.webcollab = roomProperty(contact, Key::MyRoomWebCollaboration);
    return link;
}

QString MyRoomHelper::composeInvitation(
    const Vorn::Contacts::IContact* contact, bool html, const QString& guestText) const
{
    return composeInvitation(contact, configuration(), html, guestText);
}

QString MyRoomHelper::composeInvitation(const Vorn::Contacts::IContact* contact,
    const Vorn::Configuration::Config* config, bool html, const QString& guestText)
{
    if (!contact)
        return QString();
    const QString lineBreak = html ? QStringLiteral("<br/>") : QStringLiteral("\r\n");
    const QString application = QCoreApplication::applicationName();
    // The user's own name, but text all the same.
    const QString name = html ? contact->getUiName().toHtmlEscaped() : contact->getUiName();
    QString text;
    // Puts an empty line between sections but none before the first one present, whichever that
    // is. It captures text by reference, so it sees what has been added so far.
    const auto startSection = [&text, &lineBreak] {
        if (!text.isEmpty())
            text += lineBreak + lineBreak;
    };

    const LinkAttributes link = linkAttributes(contact, config);
    if (!link.isEmpty()) {
        startSection();
        text += bold(tr("You have been invited to join %1's Session.").arg(name) + lineBreak + application
                + QLatin1Char(' ') + tr("Users:"),
            html);
        text += lineBreak;
        // Both names are filled in by one arg() call, so a "%2" inside a user's name stays text.
        const QString join = tr("Join %1's room in %2.").arg(name, application);
        // The zarn: link exists in the HTML form alone; the plain form, which is also the mail
        // body, carries just this sentence.
        text += html ? anchor(invitationLink(link.call, link.chat, link.webcollab, link.jid), join) : join;
    }
    if (!guestText.isEmpty()) {
        startSection();
        text += bold(tr("Guest Participants: "), html);
        // The guest text is its own label, so webLink shows it once when it is not a web address.
        text += html ? webLink(guestText, guestText.toHtmlEscaped()) : guestText;
    }
    if (!link.webcollab.isEmpty()) {
        startSection();
        text += bold(tr("Others") + QLatin1Char(':'), html) + lineBreak;
        text += html ? webLink(link.webcollab, tr("Collaboration Session"))
                     : tr("Collaboration Session") + QStringLiteral(": ") + link.webcollab;
    }
    // Unlike the call in the link, this section does not depend on the audio flag, and it shows
    // the number as stored, not normalized.
    const QString number = conferenceNumber(contact, config);
    if (!number.isEmpty()) {
        startSection();
        QString audio = tr("Audio Only: ") + number;
        appendDigits(audio, roomProperty(contact, Key::MyRoomConferenceId));
        appendDigits(audio, roomProperty(contact, Key::MyRoomSecurityPin));
        // The line is built as plain text and converted as a whole, so number, id and PIN are
        // escaped exactly once.
        text += html ? htmlText(audio) : audio;
    }
    return text;
}

QString MyRoomHelper::myRoomInfoText(
    const Vorn::Contacts::IContact* contact, bool noHeadingWhenEmpty, bool omitModeratorPin, bool omitHeading)
{
    const QString name = roomProperty(contact, Key::MyRoomName);
    // Without a name the ids and PINs are not looked at, and a null contact ends here too. The
    // heading stands alone only when both flags for leaving it out are false.
    if (name.isEmpty())
        return noHeadingWhenEmpty || omitHeading ? QString() : tr("My Room") + QLatin1Char('\n');
    QString text;
    if (!omitHeading)
        text += tr("My Room") + QLatin1Char('\n');
    text += tr("%1\n").arg(name);
    const QString id = roomProperty(contact, Key::MyRoomConferenceId);
    if (!id.isEmpty())
        text += tr("Conference ID: %1\n").arg(id);
    const QString pin = roomProperty(contact, Key::MyRoomSecurityPin);
    if (!pin.isEmpty())
        text += tr("Security PIN: %1\n").arg(pin);
    const QString moderatorPin = roomProperty(contact, Key::MyRoomModeratorPin);
    // This line has no line end, unlike those before it: the text ends in a line end exactly when
    // the moderator PIN is not shown.
    if (!moderatorPin.isEmpty() && !omitModeratorPin)
        text += tr("Moderator PIN: %1").arg(moderatorPin);
    return text;
}

void MyRoomHelper::setClipboard(const QString& text, const QString& html)
{
    auto* data = new QMimeData();
    // An empty rich flavour would make pasting programs prefer nothing over the text.
    if (!html.isEmpty())
        data->setHtml(html);
    data->setText(text);
    // setMimeData takes ownership of data. Without a clipboard nobody does, so it has to be
    // deleted here.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(data, QClipboard::Clipboard);
    else
        delete data;
}

// Returns true when the answer will arrive through the ready slot, or is already awaited; false
// tells the caller to go on at once without a guest text.
bool MyRoomHelper::waitForGuestLink(void (MyRoomHelper::*ready)(const QString&, const QString&))
{
    Vorn::MyRoom::Controller* controller = m_Session ? m_Session->myroomController() : nullptr;
    Vorn::MyRoom::GuestHandler* guests = m_Session ? m_Session->guestHandler() : nullptr;
    if (!controller || !guests)
        return false;
    // Clicks while the service prepares the link act once: the first one's answer is awaited.
    if (m_Pending) {
        ZU_LOG_DEBUG << "My Room invitation already requested";
        return true;
    }
    // Connected before the request goes out, so that an answer given during copyInvitation() is
    // not missed.
    m_Pending = connect(guests, &Vorn::MyRoom::GuestHandler::invitationGenerated, this, ready);
    // Nothing has been requested yet at this point, so the caller can still go on without the
    // guest text.
    if (!m_Pending) {
        ZU_LOG_ERROR << "___connect4_check___"
                     << " failed";
        return false;
    }
    // A refusal just ends the wait: nothing is copied or mailed, and the next click sends a new
    // request.
    m_PendingFailed = connect(controller, &Vorn::MyRoom::Controller::requestFailed, this, &MyRoomHelper::stopWaiting);
    // The same request serves copying and mailing; the slot connected above decides what becomes
    // of the answer.
    controller->copyInvitation();
    return true;
}

void MyRoomHelper::copyInvitation()
{
    if (!waitForGuestLink(&MyRoomHelper::guestInvitationReadyToBeCopied))
        copyWith(QString());
}

void MyRoomHelper::sendInvitation()
{
    if (!waitForGuestLink(&MyRoomHelper::guestInvitationReadyToBeSentViaEmail))
        sendInvitationViaEmail(QString());
}

void MyRoomHelper::copyWith(const QString& guestText)
{
    const Vorn::Contacts::IContact* own = ownContact();
    setClipboard(composeInvitation(own, false, guestText), composeInvitation(own, true, guestText));
}

void MyRoomHelper::stopWaiting()
{
    disconnect(m_Pending);
    disconnect(m_PendingFailed);
    // An empty handle tests false, and that is what lets waitForGuestLink send the next request.
    m_Pending = {};
    m_PendingFailed = {};
}

void MyRoomHelper::guestInvitationReadyToBeCopied(const QString& /*from*/, const QString& invitation)
{
    // Ending the wait first keeps a further invitationGenerated signal from copying again.
    stopWaiting();
    copyWith(invitation);
}

void MyRoomHelper::guestInvitationReadyToBeSentViaEmail(const QString& /*from*/, const QString& invitation)
{
    stopWaiting();
    sendInvitationViaEmail(invitation);
}

// The parts are encoded before they are joined: "A&B" becomes "A%26B" and a line end "%0D%0A".
// fromEncoded takes them as already encoded and does not encode the percent signs again.
QUrl MyRoomHelper::invitationMail(const QString& body, const QString& subject)
{
    // Every reserved character is encoded, so that "&", "#" or "?" in the invitation stay text.
    return QUrl::fromEncoded(
        "mailto:?body=" + QUrl::toPercentEncoding(body) + "&subject=" + QUrl::toPercentEncoding(subject),
        QUrl::StrictMode);
}

void MyRoomHelper::sendInvitationViaEmail(const QString& guestText)
{
    // Without an own contact the body is empty, and the mail program still opens with the subject.
    const QString body = composeInvitation(ownContact(), false, guestText);
    const QString subject = tr("%1: Join My Room").arg(QCoreApplication::applicationName());
    const QUrl mail = invitationMail(body, subject);
    // The body is the invitation: PINs stay out of the log.
    ZU_LOG(1) << "Opening email: mailto:?body=";
    if (!QDesktopServices::openUrl(mail))
        ZU_LOG_ERROR << "Failed to open url mailto:?body=";
}

} // namespace Utils
