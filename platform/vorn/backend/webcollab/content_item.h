#pragma once

#include <QMetaType>
#include <QString>

namespace Vorn {
namespace Webcollab {

// One piece of content of a share as the first back end's viewer asks for it: what is shown (id),
// who made it (creator) and whether that is the user. Invalid without an id.
struct ContentItem
{
    QString id;
    QString creator;
    bool mine = false;

    bool isValid() const { return !id.isEmpty(); }
    // The id of what the presenter shows in the share (the communication's id at the service).
    static QString idOf(int share, const QString& presenterId)
    {
        return QStringLiteral("%1/%2").arg(share).arg(presenterId);
    }
    bool operator==(const ContentItem& other) const
    {
        return id == other.id && creator == other.creator && mine == other.mine;
    }
};

} // namespace Webcollab
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Webcollab::ContentItem)
