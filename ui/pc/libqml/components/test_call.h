#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace Providers {
class Factory;
}
namespace Vorn {
namespace Actions {
class Provider;
}
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
} // namespace Vorn

namespace QML {

// The "Test Call" command: a call to the configured test number (configuration id 72) for the
// active language, through an actions provider of its own whose source is a temporary contact
// holding the number. Without a number, or without a factory, there is neither.
class TestCall : public QObject
{
    Q_OBJECT

public:
    TestCall(Providers::Factory* factory, Vorn::Contacts::Contacts* contacts, const Vorn::Configuration::Config* config,
        QObject* parent);
    ~TestCall() override;

    // Configuration id 72: (language, number) pairs; the number for the active language, else the
    // first number given, else empty.
    static QString number(const QVariant& pairs, const QString& activeLanguage);

    Vorn::Actions::Provider* provider() const { return m_Provider; }
    // Owned: temporary contacts have no parent.
    Vorn::Contacts::IContact* contact() const { return m_Contact; }

    // A video test call where the session offers one, else an ordinary call.
    void start();
    // The number is per language; the language may have changed.
    void followLanguage();

private:
    QString configuredNumber() const;

    const Vorn::Configuration::Config* m_Config;
    Vorn::Actions::Provider* m_Provider = nullptr;
    Vorn::Contacts::IContact* m_Contact = nullptr;
};

} // namespace QML
