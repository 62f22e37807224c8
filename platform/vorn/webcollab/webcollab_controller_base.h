#pragma once

#include <QString>

namespace Vorn {
namespace Webcollab {

// What the desktop-share side tells about chat text.
class WebcollabControllerBase
{
public:
    // Whether a chat message carries a share invitation's tags: 0 none, else the offset plus one
    // of the first.
    static int containsShareTags(const QString& message)
    {
        const int at = message.indexOf(QLatin1String("[zarn-share:"));
        return at < 0 ? 0 : at + 1;
    }
};

} // namespace Webcollab
} // namespace Vorn
