#pragma once

#include "vorn/webcollab/webcollab_base.h"

#include <QPointer>
#include <QVariantMap>

namespace Vorn {
namespace Requests {
class RequestChannel;
}

namespace Webcollab {

// The desktop share of one communication session, kept as the service reports it (see
// Sim::ShareDomain: the share travels as a map; apply() takes it, showFrame() each frame). What the
// user does with it only asks the service; the state changes when the service reports back. A
// refused request leaves the state as it was; a refused join or start also reports dxvError for
// the second back end's share.
class SessionShare : public WebcollabBase
{
    Q_OBJECT
public:
    // sessionId: the communication's id at the service; newLibrary: the second back end's share.
    SessionShare(Requests::RequestChannel* requests, int sessionId, bool newLibrary, QObject* parent);

    // The share's id at the service (the communication it was offered in).
    int shareId() const { return m_SessionId; }

    int getState() const override { return m_State; }
    bool isOwner() const override { return m_Owner; }
    bool isFloorHolder() const override { return m_FloorHolder; }
    bool getMismatchedTags() const override { return m_Mismatched; }
    bool isUsingNewLibrary() const override { return m_NewLibrary; }
    QString presenterName() const override { return m_PresenterName; }
    QString presenterId() const override { return m_PresenterId; }
    QStringList participantAddresses() const override { return m_Participants; }
    QImage currentFrame() const override { return m_Frame; }
    ContentItem currentContent() const override { return m_Content; }
    QString activeContentId() const override { return m_ActiveContent; }
    QSize viewSize() const override { return m_ViewSize; }

    // What the service reports: "state" (State), "owner", "floorHolder", "mismatched" (bool),
    // "presenterId", "presenter" (the name), "activeContent" (a content id), "participants" (who else
    // is in the share: addresses); absent keys keep their value.
    void apply(const QVariantMap& share);
    // The presenter's frame, passed on as it comes (the views ignore empty ones).
    void showFrame(const QImage& frame);
    // For the share's owner: someone joined or left.
    void userJoined(const QString& name, bool joined);

public slots:
    void acceptParticipantSession() override;
    void rejectParticipantSession() override;
    void stopShare() override;
    void stop() override;
    void setViewSize(const QSize& size) override;
    void removeParticipant(const QString& chatAddress) override;
    void setActiveContent(const QString& contentId) override;
    void requestBaseline() override;

private:
    void ask(int kind, DXVClient::ErrorType failure, const QVariantMap& payload = {});
    void setState(int state);
    void setPresenter(const QString& id, const QString& name);
    void updateContent();

    QPointer<Requests::RequestChannel> m_Requests;
    int m_SessionId;
    bool m_NewLibrary;
    int m_State = None;
    bool m_Owner = false;
    bool m_FloorHolder = false;
    bool m_Mismatched = false;
    QString m_PresenterId;
    QString m_PresenterName;
    QStringList m_Participants;
    QImage m_Frame;
    ContentItem m_Content;
    QString m_ActiveContent;
    QSize m_ViewSize;
};

} // namespace Webcollab
} // namespace Vorn
