#pragma once

#include <QSet>

class QKeyEvent;

namespace QML {

// Spots the hidden key combination of the style editor: C and S pressed together while Ctrl and
// Shift stay down. A QML view feeds it every key press and release it receives.
class StyleKeyChord
{
public:
    // True when this press completes the combination; the held letters are then forgotten.
    bool keyPressed(const QKeyEvent& event);
    // Any release breaks the combination, so the keys must really be held together.
    void keyReleased();

private:
    QSet<int> m_HeldLetters;
};

} // namespace QML
