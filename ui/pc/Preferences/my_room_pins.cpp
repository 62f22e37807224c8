#include "Preferences/my_room_pins.h"

#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/core/logging/logging.h"

#include <QTimer>

namespace Preferences {

namespace {

// The key an older version kept the PIN under in the clear, also the secret's name.
const Vorn::TextSetting& keyOf(MyRoomPins::Pin pin)
{
    static const Vorn::TextSetting keys[MyRoomPins::Count] = {Vorn::SettingsCatalogue::MyRoomHostPin,
        Vorn::SettingsCatalogue::MyRoomPin1, Vorn::SettingsCatalogue::MyRoomPin2};
    return keys[pin];
}

} // namespace

MyRoomPins::MyRoomPins(Vorn::Utils::Credentials::CredentialsManager* manager, QObject* parent)
    : QObject(parent)
    , m_Manager(manager)
    , m_User(manager ? manager->getLoginUsername() : QString())
{
}

void MyRoomPins::load()
{
    for (int i = 0; i < Count; ++i) {
        const Pin pin = Pin(i);
        const Vorn::TextSetting& key = keyOf(pin);
        Vorn::Settings settings(key.store);
        if (settings.contains(key.key())) {
            const QString clear = settings.value(key.key()).toString();
            if (clear.isEmpty()) {
                settings.remove(key.key());
            } else if (m_Manager) {
                ZU_LOG_INFO << "A My Room PIN kept in the clear moves to the secret store";
                migrate(pin, clear);
                QTimer::singleShot(0, this, [this, pin, clear] { onLoaded(pin, clear); });
                continue;
            }
        }
        if (!m_Manager) {
            QTimer::singleShot(0, this, [this, pin] { onLoaded(pin, QString()); });
            continue;
        }
        m_Manager->fetchSecret(m_User, key.key(), this, [this, pin](const QString& value) { onLoaded(pin, value); });
    }
}

void MyRoomPins::migrate(Pin pin, const QString& clear)
{
    const Vorn::TextSetting& key = keyOf(pin);
    // Out of the file only once the secret store holds it: without a secret service the file is
    // still the only place the PIN is, and the next opening tries again.
    const QString name = key.key();
    const int store = key.store;
    m_Manager->storeSecret(m_User, name, clear, this, [name, store, clear](bool kept) {
        Vorn::Settings settings(store);
        if (!kept) {
            ZU_LOG_WARNING << "The secret store did not take a My Room PIN; it stays where it was";
            return;
        }
        if (settings.value(name).toString() == clear)
            settings.remove(name);
    });
}

void MyRoomPins::onLoaded(Pin pin, const QString& value)
{
    m_Values[pin] = value;
    m_Loaded[pin] = true;
    emit loaded(pin, value);
}

void MyRoomPins::store(Pin pin, const QString& value)
{
    if (m_Loaded[pin] && value == m_Values[pin])
        return;
    if (!m_Manager) {
        ZU_LOG_WARNING << "No credentials store: a My Room PIN is not kept";
        return;
    }
    m_Values[pin] = value;
    // The window that asked is usually gone by the answer: the manager, which stays, hears it.
    const Refused refused = m_Refused;
    m_Manager->storeSecret(m_User, keyOf(pin).key(), value, m_Manager, [refused](bool kept) {
        if (kept)
            return;
        ZU_LOG_WARNING << "The secret store did not take a My Room PIN";
        if (refused)
            refused();
    });
}

} // namespace Preferences
