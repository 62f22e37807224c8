#include "media_plugin.h"

#include "full_screen_video.h"
#include "qt_player.h"

namespace Media {

std::unique_ptr<Vorn::Media::Player> MediaPlugin::createPlayer(Vorn::Media::PlayerListener* listener)
{
    return std::make_unique<QtPlayer>(listener);
}

QWidget* MediaPlugin::createFullScreenVideo()
{
    return new QML::FullScreenVideo();
}

} // namespace Media
