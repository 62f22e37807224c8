#pragma once

#include "vorn/media/media_backend.h"

#include <QObject>

namespace Media {

// The plugin's entry point: players over Qt Multimedia and the full-screen video widget.
class MediaPlugin : public QObject, public Vorn::Media::Backend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZARN_MEDIA_BACKEND_IID)
    Q_INTERFACES(Vorn::Media::Backend)

public:
    std::unique_ptr<Vorn::Media::Player> createPlayer(Vorn::Media::PlayerListener* listener) override;
    QWidget* createFullScreenVideo() override;
};

} // namespace Media
