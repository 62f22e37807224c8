#pragma once

#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Controllers {

// The "media" a call request carries for the action that places it: "video", "deskphone" (the
// user's desk phone places it: Call from Phone and its kin) or "audio".
QString callMedia(int actionId);
// Whether the call request's payload asks the desk phone to place the call.
bool placesFromDeskPhone(const QVariantMap& payload);

} // namespace Controllers
} // namespace Vorn
