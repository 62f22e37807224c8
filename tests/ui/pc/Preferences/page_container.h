#pragma once

#include "Preferences/ui_preferences_form.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/settings/settings.h"

#include <QDir>
#include <QSettings>
#include <QWidget>

// The page container as a handler sees it: the real form on a widget that carries the container's
// signals, so that a test builds one handler without the others.
class PageContainer : public QWidget
{
    Q_OBJECT
public:
    PageContainer() { form.setupUi(this); }

    Ui_preferencesForm form;

signals:
    void enableSave(bool enable);
    void saveSettings();
    void cancelSettings();
};

// The settings stores in a private temporary tree, each store in its own file, read and written
// by the key names as stored.
class TempStores
{
public:
    TempStores()
    {
        for (int store : {Vorn::Settings::User, Vorn::Settings::Data, Vorn::Settings::Proxy}) {
            const QString directory = dirs.path(QStringLiteral("store%1").arg(store));
            QDir().mkpath(directory);
            Vorn::Settings::setPath(store, directory);
        }
    }
    ~TempStores()
    {
        for (int store : {Vorn::Settings::User, Vorn::Settings::Data, Vorn::Settings::Proxy})
            Vorn::Settings::setPath(store, QString());
    }
    TempStores(const TempStores&) = delete;
    TempStores& operator=(const TempStores&) = delete;

    static QVariant value(int store, const QString& key)
    {
        return QSettings(Vorn::Settings::filePath(store), QSettings::IniFormat).value(key);
    }
    static bool contains(int store, const QString& key)
    {
        return QSettings(Vorn::Settings::filePath(store), QSettings::IniFormat).contains(key);
    }
    static void set(int store, const QString& key, const QVariant& value)
    {
        QSettings(Vorn::Settings::filePath(store), QSettings::IniFormat).setValue(key, value);
    }

    TempXdgDirs dirs;
};
