#pragma once

#include <QObject>

namespace Vorn {
namespace MediaEngine {
namespace Spirit {

// The media handler of a call carried by the Spirit engine (audio calls in this service).
class MediaHandler : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

} // namespace Spirit
} // namespace MediaEngine
} // namespace Vorn
