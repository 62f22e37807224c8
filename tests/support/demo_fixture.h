#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>

// The demo's own service fixture as whole-program tests use it.
namespace DemoFixture {

// The demo without its calls that ring in, its file offers, its room invitations, its desktop
// shares, its guests' knocks at the user's room, its add-in's call and its offline mode: on a
// loaded machine one could come in the middle of any step of a whole-program test, and its popup
// or row (or the main window raised for the add-in's call, or a call left up that makes the next
// one ask first) gets in the test's way.
inline QByteArray withoutIncomingCommunications(const QByteArray& json)
{
    const std::function<QJsonValue(const QJsonValue&)> strip = [&strip](const QJsonValue& value) -> QJsonValue {
        if (value.isArray()) {
            QJsonArray array;
            for (const QJsonValue& element : value.toArray())
                array.append(strip(element));
            return array;
        }
        if (!value.isObject())
            return value;
        QJsonObject object = value.toObject();
        object.remove(QStringLiteral("offlineMode"));
        object.remove(QStringLiteral("shares"));
        for (auto it = object.begin(); it != object.end(); ++it) {
            QJsonValue child = strip(it.value());
            if (it.key() == QLatin1String("calls") && child.isObject()) {
                QJsonObject calls = child.toObject();
                calls.remove(QStringLiteral("incoming"));
                calls.remove(QStringLiteral("addinCalls"));
                child = calls;
            }
            if (it.key() == QLatin1String("myRoom") && child.isObject()) {
                QJsonObject myRoom = child.toObject();
                myRoom.remove(QStringLiteral("guestKnocks"));
                child = myRoom;
            }
            if (it.key() == QLatin1String("chat") && child.isObject()) {
                QJsonObject chat = child.toObject();
                chat.remove(QStringLiteral("offers"));
                chat.remove(QStringLiteral("invitations"));
                child = chat;
            }
            it.value() = child;
        }
        return object;
    };
    return QJsonDocument(strip(QJsonDocument::fromJson(json).object()).toObject()).toJson();
}

} // namespace DemoFixture
