#pragma once

#include <QQmlEngine>
#include <QString>

// What each layer's registration routine shares: the program's two modules, both at version 1.0,
// and one line per type.
namespace QML {
namespace Registration {

constexpr const char* Kalvos = "Kalvos";
constexpr const char* Zelvana = "Zelvana";

// True only on the first call with that flag: a second registration would give every type a new id and
// shadow the first.
inline bool firstRegistration(bool& registered)
{
    if (registered)
        return false;
    registered = true;
    return true;
}

// A type QML may declare.
template <typename T> void creatable(const char* uri, const char* name)
{
    qmlRegisterType<T>(uri, 1, 0, name);
}

// A type whose objects the program hands to QML: QML uses their properties, methods and enums.
template <typename T> void uncreatable(const char* uri, const char* name, const char* reason)
{
    qmlRegisterUncreatableType<T>(uri, 1, 0, name, QString::fromLatin1(reason));
}

// A gadget whose enumerations QML reads by key.
template <typename T> void enumerations(const char* uri, const char* name, const char* reason)
{
    qmlRegisterUncreatableMetaObject(T::staticMetaObject, uri, 1, 0, name, QString::fromLatin1(reason));
}

} // namespace Registration
} // namespace QML
