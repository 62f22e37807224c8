#pragma once

#include <QChar>
#include <QString>

namespace Vorn {
namespace Utils {

// The explicit bidirectional formatting characters: the embeddings, overrides and isolates and what
// ends them. They show nothing but change the order the characters around them are shown in, so
// that a sender's "invoice <RLO>gnp.exe" reads "invoice exe.png". Right-to-left scripts need none
// of them to read right: their letters carry their direction.
bool isReorderingControl(QChar c);
// The marks that only set the direction of the characters beside them (left-to-right,
// right-to-left and Arabic letter marks); invisible too.
bool isDirectionMark(QChar c);
// The text without any reordering control: what another party wrote (a message, a nickname, a
// room's subject, a status text, a name), shown in its own direction.
QString withoutReordering(const QString& text);

} // namespace Utils
} // namespace Vorn
