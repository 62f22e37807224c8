#pragma once

#include "vorn/backend/request.h"

#include <QImage>
#include <QObject>

namespace Vorn::Sip {

class CallEntries;
class Core;
class VideoDisplay;
struct CallEntry;

// The video of the user's calls over SIP (Calls): a call the user places or answers with media "video"
// offers video (video state 1, type VideoCall) and carries it when the other side does too (video
// state 3); otherwise it is an audio call (type AudioCall, video state 0), as is every call the user
// places or answers with audio. A call ringing in that offers video is a VideoCall until answered. The
// pictures of a call with video - the other party's and the camera's - come as frame
// (CallRecord::videoFrames). Without a camera (the library's still picture only) such a call goes on
// with audio and failed tells it.
// SetCallVideo (change; video: true or false) offers video to a connected call (video state 1, then 3
// or 0 as the other side answers) or takes it away; without a camera it is Refused. The other party's
// offer to add video to a call under way waits for the user (video state 2): SetCallVideo answers it
// (true takes the video, false declines it); unanswered for 20 s, or without a camera, it is declined.
class CallVideo : public QObject
{
    Q_OBJECT
public:
    CallVideo(Core& core, CallEntries& calls, QObject* parent);

    // The entry's call takes video, whose pictures come as its session's; asking: the user's offer
    // waits for the other side's answer (video state 1).
    void show(CallEntry& entry, bool asking);
    // The call's streams run: their pictures' way is told again (a call answered here made its streams
    // before the answer), and its video is as the offer and answer settled it; whether the record changed.
    bool settle(CallEntry& entry);
    // The user asked for video without a camera: the call goes on with audio.
    void noCamera(int session);
    // Offers video to a connected call, or takes it away (a re-INVITE); answers the other party's
    // offer of video while it waits.
    Vorn::Backend::RequestError change(bool video, CallEntry& entry);
    // The other party offers to add video: the offer waits for the user (video state 2).
    void offered(CallEntry& entry);
    // The session's call no longer shows pictures.
    void forget(int session);

signals:
    // A picture of the call's video: the other party's, or the camera's (preview).
    void frame(int session, bool preview, const QImage& picture);
    void failed(int session);

private:
    Vorn::Backend::RequestError answerOffer(bool video, CallEntry& entry);

    Core& m_Core;
    CallEntries& m_Calls;
    VideoDisplay* m_Display; // a child
};

} // namespace Vorn::Sip
