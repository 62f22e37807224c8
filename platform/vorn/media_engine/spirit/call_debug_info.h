#pragma once

#include "vorn/media_engine/call_debug_info_base.h"

namespace Vorn {
namespace MediaEngine {
namespace Spirit {

// The debug information of a call carried by the Spirit engine (audio calls in this service).
class CallDebugInfo : public CallDebugInfoBase
{
    Q_OBJECT
public:
    CallDebugInfo(const Call& call, QObject* parent);

    QString engine() const override { return QStringLiteral("spirit"); }
};

} // namespace Spirit
} // namespace MediaEngine
} // namespace Vorn
