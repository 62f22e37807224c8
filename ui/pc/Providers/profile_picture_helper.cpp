/*
 * Loads the stored photo choice at construction and writes it straight back; every later set
 * caches the value, stores it and notifies, even when unchanged.
 */
#include "Providers/profile_picture_helper.h"

#include "vorn/settings/settings_catalogue.h"

namespace Providers {

ProfilePictureHelper::ProfilePictureHelper(QObject* parent)
    : QObject(parent)
{
    setShowProfilePictures(Vorn::readSetting(Vorn::SettingsCatalogue::ShowProfilePhotos));
}

void ProfilePictureHelper::setShowProfilePictures(bool show)
{
    m_Show = show;
    Vorn::writeSetting(Vorn::SettingsCatalogue::ShowProfilePhotos, show);
    emit showProfilePicturesChanged();
}

} // namespace Providers
