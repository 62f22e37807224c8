#include "vorn/xmpp/peer_text.h"

#include "vorn/backend/utils/text_direction.h"

#include <QDomElement>
#include <QStringList>

namespace Vorn {
namespace Xmpp {

namespace {

// The attributes that carry what someone wrote: names (of rooms, services, contacts), an actor's
// nickname, a direct invitation's reason.
const QStringList TextAttributes {QStringLiteral("name"), QStringLiteral("nick"), QStringLiteral("reason")};

// The stanza gate bounds the depth, so the recursion stays shallow.
void neutraliseElement(QDomElement element)
{
    for (const QString& attribute : TextAttributes) {
        if (!element.hasAttribute(attribute))
            continue;
        const QString value = element.attribute(attribute);
        const QString kept = Utils::withoutReordering(value);
        if (kept.size() != value.size())
            element.setAttribute(attribute, kept);
    }
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement()) {
            neutraliseElement(child.toElement());
        } else if (child.isCharacterData()) {
            QDomCharacterData text = child.toCharacterData();
            const QString data = text.data();
            const QString kept = Utils::withoutReordering(data);
            if (kept.size() != data.size())
                text.setData(kept);
        }
    }
}

} // namespace

void PeerText::neutralise(const QDomElement& stanza)
{
    neutraliseElement(stanza);
}

} // namespace Xmpp
} // namespace Vorn
