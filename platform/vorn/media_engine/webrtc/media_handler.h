#pragma once

#include <QObject>

namespace Vorn {
namespace MediaEngine {
namespace WebRTC {

// The media handler of a call carried by the WebRTC engine (video calls in this service).
class MediaHandler : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

} // namespace WebRTC
} // namespace MediaEngine
} // namespace Vorn
