/*
 * Works out the main window's size limits and carries its position and size through the settings.
 * The limits are computed afresh on each call from the configuration, the button images and the
 * primary screen. store() and restore() use the same four settings, so a change to one has to be
 * matched in the other.
 */
#include "libqml/components/main_window_geometry.h"

#include "Utils/windowing/window_manager.h"
#include "vorn/configuration/config.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace QML {

namespace {

using ConfigId = Vorn::Configuration::Id;
using Vorn::SettingsCatalogue;

constexpr int MinimumWidth = 245;
constexpr int MinimumHeight = 425;
constexpr int MaximumWidth = 400;

int imageWidth(const char* path)
{
    // An image that cannot be loaded counts as 0 and leaves the minimum width as it was.
    const QImage image(QString::fromLatin1(path));
    return image.isNull() ? 0 : image.width();
}

} // namespace

QSize MainWindowGeometry::minimumSize(const Vorn::Configuration::Config* config)
{
    int width = MinimumWidth;
    // Each enabled button widens the minimum by its own image: with a 40 pixel transfer image and
    // the other two off, 245 becomes 285.
    if (Vorn::Configuration::flag(config, ConfigId::TransferCallButton))
        width += imageWidth(":/windows/MainWindow/ActiveCommunications/activecommunication_transfer_normal.png");
    if (Vorn::Configuration::flag(config, ConfigId::AddParticipantsButton))
        width += imageWidth(":/windows/MainWindow/ActiveCommunications/activecommunication_conference_normal.png");
    if (Vorn::Configuration::flag(config, ConfigId::CallParkButton))
        width += imageWidth(":/windows/MainWindow/ActiveCommunications/activecommunication_park_normal.png");
    int height = MinimumHeight;
    // The banner height is read from the configuration itself, hence the null test here.
    if (config && config->flag(ConfigId::Banner))
        height += config->number(ConfigId::BannerHeight);
    return QSize(width, height);
}

QSize MainWindowGeometry::maximumSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the height gets QWIDGETSIZE_MAX, which Qt treats as no limit.
    return QSize(MaximumWidth, screen ? screen->geometry().height() : QWIDGETSIZE_MAX);
}

void MainWindowGeometry::restore(QWidget* window)
{
    const int x = Vorn::readSetting(SettingsCatalogue::MainWindowX);
    const int y = Vorn::readSetting(SettingsCatalogue::MainWindowY);
    const int w = Vorn::readSetting(SettingsCatalogue::MainWindowWidth);
    const int h = Vorn::readSetting(SettingsCatalogue::MainWindowHeight);
    ZU_LOG_INFO << "x:" << x << ", y:" << y << ", w:" << w << ", h:" << h;
    Utils::WindowManager::restoreGeometry(window, QRect(x, y, w, h));
}

void MainWindowGeometry::store(const QWidget* window)
{
    // pos() includes the window frame, whereas width() and height() leave it out.
    const QPoint position = window->pos();
    Vorn::writeSetting(SettingsCatalogue::MainWindowX, position.x());
    Vorn::writeSetting(SettingsCatalogue::MainWindowY, position.y());
    Vorn::writeSetting(SettingsCatalogue::MainWindowWidth, window->width());
    Vorn::writeSetting(SettingsCatalogue::MainWindowHeight, window->height());
}

} // namespace QML
