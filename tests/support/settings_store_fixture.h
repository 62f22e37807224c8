#pragma once

#include "temp_xdg_dirs.h"
#include "vorn/settings/settings.h"

#include <QDir>
#include <QList>
#include <QSettings>
#include <QVariant>

#include <initializer_list>

// The settings stores in a private temporary tree for the fixture's lifetime, each store in a
// directory of its own, and back to the program's places after. The values are read and written
// by their key names as stored, past the catalogue, so that a test sees what the program wrote.
class SettingsStoreFixture
{
public:
    explicit SettingsStoreFixture(
        std::initializer_list<int> stores = {Vorn::Settings::User, Vorn::Settings::Data, Vorn::Settings::Proxy})
        : m_Stores(stores)
    {
        for (int store : m_Stores) {
            QDir().mkpath(directory(store));
            Vorn::Settings::setPath(store, directory(store));
        }
    }
    ~SettingsStoreFixture()
    {
        // A store another fixture has taken over since stays with it.
        for (int store : m_Stores) {
            if (Vorn::Settings::path(store) == directory(store))
                Vorn::Settings::setPath(store, QString());
        }
    }
    SettingsStoreFixture(const SettingsStoreFixture&) = delete;
    SettingsStoreFixture& operator=(const SettingsStoreFixture&) = delete;

    QString directory(int store) const { return dirs.path(QStringLiteral("store%1").arg(store)); }

    static QVariant value(int store, const QString& key) { return QSettings(path(store), ini()).value(key); }
    static bool contains(int store, const QString& key) { return QSettings(path(store), ini()).contains(key); }
    static void set(int store, const QString& key, const QVariant& value)
    {
        QSettings(path(store), ini()).setValue(key, value);
    }
    static void clear(int store) { QSettings(path(store), ini()).clear(); }

    // HOME and the XDG directories point into the same tree while the fixture lives.
    TempXdgDirs dirs;

private:
    static QString path(int store) { return Vorn::Settings::filePath(store); }
    static QSettings::Format ini() { return QSettings::IniFormat; }

    QList<int> m_Stores;
};
