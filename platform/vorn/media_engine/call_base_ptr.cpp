#include "vorn/media_engine/call_base_ptr.h"

namespace Vorn {
namespace MediaEngine {

CallBasePtr::CallBasePtr(int type, int callState, QObject* parent)
    : QObject(parent)
    , m_Type(type)
    , m_CallState(callState)
{
}

void CallBasePtr::setCallState(int callState)
{
    if (m_CallState == callState)
        return;
    m_CallState = callState;
    emit callStateChanged();
}

void CallBasePtr::close()
{
    setCallState(NoCall);
    emit closed();
}

} // namespace MediaEngine
} // namespace Vorn
