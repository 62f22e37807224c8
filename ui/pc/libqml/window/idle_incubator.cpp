#include "libqml/window/idle_incubator.h"

namespace QML {

IdleIncubator::IdleIncubator(QObject* parent)
    : QObject(parent)
{
    // A zero timer fires once the events waiting (input, paints) have been handled.
    m_Idle.setInterval(0);
    connect(&m_Idle, &QTimer::timeout, this, &IdleIncubator::onIdle);
}

void IdleIncubator::incubatingObjectCountChanged(int count)
{
    if (count > 0)
        m_Idle.start();
    else
        m_Idle.stop();
}

void IdleIncubator::onIdle()
{
    ++m_Slices;
    incubateFor(SliceMs);
    if (incubatingObjectCount() == 0)
        m_Idle.stop();
}

} // namespace QML
