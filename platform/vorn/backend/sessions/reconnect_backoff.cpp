/*
 * Turns a count of tries into a randomly shortened wait; the arithmetic relies on the constructor
 * having forced the figures into range.
 */
#include "vorn/backend/sessions/reconnect_backoff.h"

#include <QRandomGenerator>
#include <QtGlobal>

namespace Vorn {
namespace Sessions {

ReconnectBackoff::ReconnectBackoff(const Figures& figures)
    : m_Figures(figures)
{
    m_Figures.firstDelay = qMax(0, m_Figures.firstDelay);
    m_Figures.longestDelay = qMax(m_Figures.firstDelay, m_Figures.longestDelay);
    m_Figures.jitter = qBound(0.0, m_Figures.jitter, 1.0);
}

int ReconnectBackoff::baseDelay(int tries) const
{
    qint64 delay = m_Figures.firstDelay;
    // Stopping at the longest wait keeps the product within 64 bits: with 1000 and 60000, try 6
    // reaches 64000 and is cut to 60000.
    for (int i = 0; i < tries && delay < m_Figures.longestDelay; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, m_Figures.longestDelay));
}

int ReconnectBackoff::nextDelay()
{
    const int base = baseDelay(m_Tries);
    if (m_Tries < 64)
        ++m_Tries;
    const double cut = m_Figures.jitter * QRandomGenerator::global()->generateDouble();
    return qMax(0, int(base * (1.0 - cut)));
}

} // namespace Sessions
} // namespace Vorn
