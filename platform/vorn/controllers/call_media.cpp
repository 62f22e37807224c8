/*
 * Maps an action's id to the media word of a call request, and recognises the desk phone's word in
 * a payload.
 */
#include "vorn/controllers/call_media.h"

#include "vorn/actions/action.h"

namespace Vorn {
namespace Controllers {

namespace {

const QString DeskPhone = QStringLiteral("deskphone");

} // namespace

QString callMedia(int actionId)
{
    using Actions::Action;
    switch (actionId) {
    case Action::VideoCall:
        return QStringLiteral("video");
    case Action::CallFromPhone:
    case Action::AnswerCallFromPhone:
    case Action::RetrieveParkedCallFromPhone:
        return DeskPhone;
    default:
        return QStringLiteral("audio");
    }
}

bool placesFromDeskPhone(const QVariantMap& payload)
{
    // A payload without "media" yields an empty string here, so the answer is then false.
    return payload.value(QStringLiteral("media")).toString() == DeskPhone;
}

} // namespace Controllers
} // namespace Vorn
