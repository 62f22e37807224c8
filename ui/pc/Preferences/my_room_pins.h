#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace Vorn {
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils
} // namespace Vorn

namespace Preferences {

// The signed-in user's My Room PINs are secrets: kept in the secret store through the credentials
// manager, never written to a settings file or the log. A PIN an older version left in the clear
// in the user's settings is shown and handed to the secret store, and taken out of the file once
// the secret store has kept it; until then the file keeps it. It never replaces a newer PIN: one the
// secret store already holds wins and the clear one is dropped, and a typed PIN the secret store
// keeps removes it. A typed PIN the secret store refuses is reported through the refusal handler.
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
    // Runs when the secret store refuses a PIN stored here, even after this object has gone.
    using Refused = std::function<void()>;
    void setRefusalHandler(Refused refused) { m_Refused = std::move(refused); }

signals:
    void loaded(Preferences::MyRoomPins::Pin pin, const QString& value);

private:
    void onLoaded(Pin pin, const QString& value);
    void migrate(Pin pin, const QString& clear);
    // Takes the clear PIN out of the file, unless it changed there since.
    static void dropClear(Pin pin, const QString& clear);

    QPointer<Vorn::Utils::Credentials::CredentialsManager> m_Manager;
    QString m_User;
    QString m_Values[Count];
    bool m_Loaded[Count] = {};
    bool m_Stored[Count] = {};
    Refused m_Refused;
};

} // namespace Preferences
