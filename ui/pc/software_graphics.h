#pragma once

// How the program's windows are drawn: with Qt Quick's software renderer and, on X11, without a GL
// integration. No window shows GL-only content (pages composite in software, video items paint their
// frames), while a single GL context maps the GL driver, on machines without a GPU a software
// rasteriser with its compiler: about 60 MiB for nothing. A scene graph back end or GL integration the
// environment names is kept.
//
// Made before the application object, whose platform integration reads the choice; once that exists,
// restoreEnvironment() settles the choice and gives programs started from this one the environment
// the user had.
class SoftwareGraphics
{
public:
    SoftwareGraphics();

    void restoreEnvironment();

    static const char* const GlIntegrationVariable;

private:
    bool m_SetGlIntegration = false;
};
