#include "vorn/my_room/guest_handler.h"

namespace Vorn {
namespace MyRoom {

GuestHandler::GuestHandler(QObject* parent)
    : QObject(parent)
{
}

} // namespace MyRoom
} // namespace Vorn
