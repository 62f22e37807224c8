#pragma once

#include <QObject>

namespace Providers {

// Whether contact rows show profile photos: the user's "Show Profile Photos" choice, kept in the
// settings. The factory owns one per session; the scenes read it.
class ProfilePictureHelper : public QObject
{
    Q_OBJECT
    // 0 or 1, as the scenes compare it.
    Q_PROPERTY(int showProfilePictures READ showProfilePictures NOTIFY showProfilePicturesChanged)

public:
    // Takes the stored choice (photos shown unless the user turned them off) and stores it back,
    // so that the key exists from the first session on.
    explicit ProfilePictureHelper(QObject* parent);

    int showProfilePictures() const { return m_Show ? 1 : 0; }
    void setShowProfilePictures(bool show);

signals:
    void showProfilePicturesChanged();

private:
    bool m_Show = true;
};

} // namespace Providers
