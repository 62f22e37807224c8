#pragma once

#include "media_files.h"
#include "recording_media_backend.h"
#include "vorn/media_engine/audio_handler.h"

#include <QDir>
#include <QResource>
#include <QtTest>

// What the program's sounds need in a test: the default theme's sounds and ring-signal list, the
// media engine's audio handler, and a device the test reads in place of the media plugin.
struct TestAudio
{
    TestAudio()
        : themeResources(QDir(MediaFiles::binDirectory()).filePath(QStringLiteral("themes/default/resources.rcc")))
    {
        registered = QResource::registerResource(themeResources);
    }
    ~TestAudio()
    {
        if (registered)
            QResource::unregisterResource(themeResources);
    }
    TestAudio(const TestAudio&) = delete;
    TestAudio& operator=(const TestAudio&) = delete;

    QString themeResources;
    bool registered = false;
    RecordingMediaBackend device;
    Vorn::MediaEngine::AudioHandler handler;
};
