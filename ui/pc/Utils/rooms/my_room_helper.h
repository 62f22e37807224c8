#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Contacts {
class IContact;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {

// The user's My Room as others are invited to it: the invitation copied to the clipboard (HTML and
// plain text) or mailed with the desktop's mail program, the room-join link inside it, and the
// short info text of a room. With a guest handler the service's guest link joins the invitation,
// which then waits for it.
class MyRoomHelper : public QObject
{
    Q_OBJECT
public:
    // The four attributes of a room-join link, in their order.
    struct LinkAttributes
    {
        QString call;
        QString chat;
        QString webcollab;
        QString jid;
        bool isEmpty() const { return call.isEmpty() && chat.isEmpty() && webcollab.isEmpty() && jid.isEmpty(); }
    };

    MyRoomHelper(Vorn::Sessions::SessionManagerBase* session, QObject* parent);

    void copyInvitation();
    void sendInvitation();
    // Opens the mail program with the plain-text invitation and the guest text.
    void sendInvitationViaEmail(const QString& guestText);

    // "zarn:" and the Base64 of the Latin-1 attribute text; "zarn:" alone when all are empty.
    static QString invitationLink(
        const QString& call, const QString& chat, const QString& webcollab, const QString& jid);
    // The room's name, conference id and PINs, with or without the "My Room" heading.
    static QString myRoomInfoText(
        const Vorn::Contacts::IContact* contact, bool noHeadingWhenEmpty, bool omitModeratorPin, bool omitHeading);
    // The link attributes of the contact's room under the configuration.
    static LinkAttributes linkAttributes(
        const Vorn::Contacts::IContact* contact, const Vorn::Configuration::Config* config);
    // The invitation to the contact's room; empty without a contact.
    static QString composeInvitation(const Vorn::Contacts::IContact* contact, const Vorn::Configuration::Config* config,
        bool html, const QString& guestText);
    QString composeInvitation(const Vorn::Contacts::IContact* contact, bool html, const QString& guestText) const;
    // One new clipboard content with both flavours.
    static void setClipboard(const QString& text, const QString& html);
    // The mail the invitation is sent as: no recipient, body and subject percent-encoded.
    static QUrl invitationMail(const QString& body, const QString& subject);

public slots:
    void guestInvitationReadyToBeCopied(const QString& from, const QString& invitation);
    void guestInvitationReadyToBeSentViaEmail(const QString& from, const QString& invitation);

private:
    // Waits for the guest link when the session makes one, else goes on at once.
    bool waitForGuestLink(void (MyRoomHelper::*ready)(const QString&, const QString&));
    void copyWith(const QString& guestText);
    // The service answered or refused: the next click asks again.
    void stopWaiting();
    const Vorn::Contacts::IContact* ownContact() const;
    const Vorn::Configuration::Config* configuration() const;

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QMetaObject::Connection m_Pending;
    QMetaObject::Connection m_PendingFailed;
};

} // namespace Utils
