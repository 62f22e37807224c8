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
        const QString clear = settings.value(key.key()).toString();
        if (clear.isEmpty() && settings.contains(key.key()))
            settings.remove(key.key());
        if (!m_Manager) {
            QTimer::singleShot(0, this, [this, pin, clear] { onLoaded(pin, clear); });
            continue;
        }
        // The secret store first: a PIN it holds was typed after the one left in the clear.
        m_Manager->fetchSecret(m_User, key.key(), this, [this, pin, clear](const QString& value) {
            if (clear.isEmpty() || m_Stored[pin]) {
                onLoaded(pin, value);
            } else if (!value.isEmpty()) {
                dropClear(pin, clear);
                onLoaded(pin, value);
            } else {
                ZU_LOG_INFO << "A My Room PIN kept in the clear moves to the secret store";
                migrate(pin, clear);
                onLoaded(pin, clear);
            }
        });
    }
}

void MyRoomPins::dropClear(Pin pin, const QString& clear)
{
    const Vorn::TextSetting& key = keyOf(pin);
    Vorn::Settings settings(key.store);
    if (settings.value(key.key()).toString() == clear)
        settings.remove(key.key());
}

void MyRoomPins::migrate(Pin pin, const QString& clear)
{
    // Out of the file only once the secret store holds it: without a secret service the file is
    // still the only place the PIN is, and the next opening tries again.
    m_Manager->storeSecret(m_User, keyOf(pin).key(), clear, this, [pin, clear](bool kept) {
        if (!kept) {
            ZU_LOG_WARNING << "The secret store did not take a My Room PIN; it stays where it was";
            return;
        }
        dropClear(pin, clear);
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
    m_Stored[pin] = true;
    // The window that asked is usually gone by the answer: the manager, which stays, hears it. A
    // PIN kept replaces one left in the clear, which would otherwise come back at the next opening.
    const Refused refused = m_Refused;
    const QString name = keyOf(pin).key();
    const int settingsStore = keyOf(pin).store;
    m_Manager->storeSecret(m_User, name, value, m_Manager, [refused, name, settingsStore](bool kept) {
        if (kept) {
            Vorn::Settings(settingsStore).remove(name);
            return;
        }
        ZU_LOG_WARNING << "The secret store did not take a My Room PIN";
        if (refused)
            refused();
    });
}

} // namespace Preferences
