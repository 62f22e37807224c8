#pragma once

#include <QByteArray>
#include <QLocale>
#include <QMap>
#include <QString>

// The catalogue of user-interface languages, read from the theme's ":/languages.json", and the
// language the installer shares with the program through the registry.
class I18N
{
public:
    // Fills the catalogue once at start-up with the supported codes the language file lists;
    // a missing or invalid file leaves it empty.
    static void loadLanguages();
    // What a language file gives for the supported codes it lists: code to display name and
    // code to installer id. Not an object of arrays: nothing.
    struct Catalogue
    {
        QMap<QString, QString> names;
        QMap<QString, QString> installerIds;
    };
    static Catalogue readLanguageFile(const QByteArray& json);
    // Code to display name, ordered by code.
    static QMap<QString, QString> languages();

    // The code whose installer id is the registry's "Installer Language", or empty.
    static QString getInstallerLanguage();
    // Writes the code's installer id to the registry; a code without an id writes nothing.
    static void setInstallerLanguage(const QString& code);

    // The language to start with (after loadLanguages): the installer language, the stored
    // active language, the locale's name, its first two letters, else "en" -- the first one
    // the catalogue knows. Logs the locale and the choice, and stores the choice as the active
    // language when the stored one differs.
    static QString chooseStartupLanguage(const QLocale& systemLocale);
    // "translations" in the application directory, else "../translations" beside it.
    static QString translationsDirectory(const QString& applicationDir);

private:
    static QMap<QString, QString>& names();
    static QMap<QString, QString>& installerIds();
};
