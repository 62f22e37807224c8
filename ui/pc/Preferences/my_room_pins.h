#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils
} // namespace Vorn

namespace Preferences {

// The signed-in user's My Room PINs are secrets: kept in the secret store through the credentials
// manager, never in a settings file or the log. A PIN an older version left in the clear in the
// user's settings is read once, handed to the secret store and taken out of the file; when the
// secret store cannot keep it, it is not kept (as with passwords).
class MyRoomPins : public QObject
{
    Q_OBJECT
public:
    enum Pin {
        HostPin, // the moderator's
        ConferencePin, // the conference id
        SecurityPin,
    };
    Q_ENUM(Pin)
    static constexpr int Count = 3;

    MyRoomPins(Vorn::Utils::Credentials::CredentialsManager* manager, QObject* parent);

    // Asks for the three PINs; loaded() answers for each, later.
    void load();
    // Keeps the PIN (an empty one removes it); a PIN as it was loaded is left alone.
    void store(Pin pin, const QString& value);

signals:
    void loaded(Preferences::MyRoomPins::Pin pin, const QString& value);

private:
    void onLoaded(Pin pin, const QString& value);

    QPointer<Vorn::Utils::Credentials::CredentialsManager> m_Manager;
    QString m_User;
    QString m_Values[Count];
    bool m_Loaded[Count] = {};
};

} // namespace Preferences
