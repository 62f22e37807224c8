/*
 * Tells from the modifiers of a press and the letters gathered since the last release whether the
 * chord is complete.
 */
#include "libqml/utils/style_key_chord.h"

#include <QKeyEvent>

namespace QML {

bool StyleKeyChord::keyPressed(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        m_HeldLetters.insert(key);

    const Qt::KeyboardModifiers required = Qt::ControlModifier | Qt::ShiftModifier;
    if ((event.modifiers() & required) != required)
        return false;
    if (!m_HeldLetters.contains(Qt::Key_C) || !m_HeldLetters.contains(Qt::Key_S))
        return false;
    // Without this, an auto-repeated press would complete the chord again.
    m_HeldLetters.clear();
    return true;
}

void StyleKeyChord::keyReleased()
{
    m_HeldLetters.clear();
}

} // namespace QML
