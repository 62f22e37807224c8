/*
 * Fills the camera list and the capture-size radio buttons of the form, and stores the chosen pair
 * on save. Filling the list moves its current index, which runs captureDeviceChanged to rebuild
 * the size buttons, so the two stay in step without a direct call. Each button carries its level
 * as a property, and saveSettings reads the choice back from the widgets, not from a member.
 */
#include "Preferences/video_handler.h"

#include "Preferences/connect_save.h"
#include "Preferences/ui_preferences_form.h"
#include "Utils/text/string_helper.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QIcon>
#include <QRadioButton>

using Vorn::SettingsCatalogue;
using Vorn::MediaEngine::IMediaHandlerVideo;

namespace Preferences {

namespace {

const char LevelProperty[] = "profileLevel";

} // namespace

VideoHandler::VideoHandler(Ui_preferencesForm* form, IMediaHandlerVideo* video, QObject* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Video(video)
{
    ZU_CONNECT(video, &IMediaHandlerVideo::videoDeviceAvailabilityChanged, this, &VideoHandler::captureDevicesChanged);
    connectSave(this, parent);
    // Connected before the first fill below: that fill moves the current index, and this slot then
    // builds the size buttons for the camera shown at start.
    ZU_CONNECT(m_Form->videoCaptureSelect, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &VideoHandler::captureDeviceChanged);
    updateCaptureDeviceList(Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice).toUtf8());
}

void VideoHandler::changed()
{
    emit enableSave(true);
}

void VideoHandler::captureDevicesChanged()
{
    QComboBox* select = m_Form->videoCaptureSelect;
    // A list still empty (the devices were read after the page was built) wants the stored camera.
    const QByteArray current = select->currentIndex() >= 0
        ? select->currentData().toByteArray()
        : Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice).toUtf8();
    updateCaptureDeviceList(current);
}

void VideoHandler::updateCaptureDeviceList(const QByteArray& wanted)
{
    QComboBox* select = m_Form->videoCaptureSelect;
    // Clearing a filled list moves the index to -1, so captureDeviceChanged also drops the old
    // size buttons.
    select->clear();
    // Shown while the list is empty, so an empty page says why.
    select->setPlaceholderText(tr("No camera was found"));
    if (!m_Video)
        return;
    for (const IMediaHandlerVideo::Camera& camera : m_Video->cameras()) {
        ZU_LOG_INFO << "device name: " << camera.dispname();
        select->addItem(QIcon(), camera.dispname(), camera.name());
    }
    int found = -1;
    for (int index = 0; index < select->count() && found < 0; ++index) {
        if (select->itemData(index).toByteArray() == wanted)
            found = index;
    }
    ZU_LOG_INFO << "selected index: " << found;
    // A wanted camera that is no longer listed leaves found at -1, and the first entry is taken.
    // An empty list has no index 0, so its current index stays -1.
    select->setCurrentIndex(found >= 0 ? found : 0);
}

void VideoHandler::clearSizeButtons()
{
    QLayout* layout = m_Form->videoSizeLayout;
    // Runs backwards because a removal shifts the later items down: going forwards, removing item
    // 0 would move item 1 to 0 and the loop would skip it. Items other than radio buttons stay.
    for (int index = layout->count() - 1; index >= 0; --index) {
        auto* button = qobject_cast<QRadioButton*>(layout->itemAt(index)->widget());
        if (!button)
            continue;
        layout->removeWidget(button);
        delete button;
    }
}

void VideoHandler::captureDeviceChanged(int idx)
{
    clearSizeButtons();
    if (!m_Video)
        return;
    const QByteArray name = idx >= 0 ? m_Form->videoCaptureSelect->itemData(idx).toByteArray() : QByteArray();
    const IMediaHandlerVideo::Camera camera = m_Video->findCamera(name);
    if (camera.isNull())
        return;
    const QMap<IMediaHandlerVideo::ProfileLevel, QSize> levels = camera.getProfileLevels();
    if (levels.isEmpty()) {
        m_Form->videoSizeBox->hide();
        return;
    }
    const int current = camera.selectedProfileLevel(nullptr, nullptr);
    m_Form->videoSizeBox->show();
    // The current level ends up checked; a level the camera does not offer leaves the largest.
    bool matched = false;
    int row = 0;
    for (auto level = levels.cbegin(); level != levels.cend(); ++level) {
        auto* button = new QRadioButton(Utils::StringHelper::videoProfileName(level.key()), m_Form->videoSizeBox);
        button->setProperty(LevelProperty, int(level.key()));
        // Radio buttons with one parent exclude each other, so checking one unchecks the one
        // before. With levels 1, 2, 3 and current 2, button 1 is checked, then button 2 takes
        // over, and 3 is added unchecked. With current 9 the check moves on to 3, the last key.
        button->setChecked(!matched);
        matched = matched || level.key() == current;
        m_Form->videoSizeLayout->addWidget(button, row++, 0);
    }
}

void VideoHandler::saveSettings()
{
    // An engine gone with its session knows no camera, and one that has not read the cameras yet
    // shows none: the stored choice stays as it was.
    if (!m_Video || !m_Video->devicesRead())
        return;
    // Stays -1 when no size button is checked, and is then passed on and stored as -1.
    int level = -1;
    QLayout* layout = m_Form->videoSizeLayout;
    for (int index = 0; index < layout->count(); ++index) {
        auto* button = qobject_cast<QRadioButton*>(layout->itemAt(index)->widget());
        if (button && button->isChecked()) {
            level = button->property(LevelProperty).toInt();
            break;
        }
    }
    const QByteArray name = m_Form->videoCaptureSelect->currentData().toByteArray();
    const QList<IMediaHandlerVideo::Camera> cameras = m_Video->cameras();
    if (cameras.isEmpty()) {
        Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QString());
        Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, -1);
        return;
    }
    const IMediaHandlerVideo::Camera chosen = m_Video->findCamera(name);
    for (IMediaHandlerVideo::Camera camera : cameras) {
        ZU_LOG_INFO << "device name: " << QString::fromUtf8(camera.name());
        camera.setSelectedProfileLevel(level);
        // The level goes to each camera, but only the chosen one is written to the settings; if it
        // is no longer found, both stored values stay as they were.
        if (!chosen.isNull() && camera == chosen) {
            Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, level);
            Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QString::fromUtf8(camera.name()));
        }
    }
}

} // namespace Preferences
