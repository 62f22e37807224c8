/*
 * Builds the catalogue of interface languages and picks the one to start with. loadLanguages()
 * fills two maps, code to name and code to installer id, which the other lookups share. It has to
 * run first: with empty maps no installer id is found and the start language falls back to "en".
 * The installer's choice lives in the registry as an id, the program's own choice in the settings
 * as a code.
 */
#include "Utils/text/i18n.h"

#include "Utils/text/constants.h"
#include "os/registry_store.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// Split at the commas and compared exactly, so a space or another spelling of a code would drop
// that language.
const QString SupportedLanguages = QStringLiteral("en,de,fr,it,es,es_419,ja,zh_CN,ko,fr_CA");
const QString LanguageFile = QStringLiteral(":/languages.json");
const QString FallbackLanguage = QStringLiteral("en");

QString registryPath()
{
    return Constants::InstallerLanguageKey;
}

// The first entry of the locale's user-interface languages, as a locale name ("fr_CA").
QString uiLocaleName(const QLocale& locale)
{
    const QStringList uiLanguages = locale.uiLanguages();
    // The round trip through QLocale turns a tag such as "fr-CA" into "fr_CA", the form of the
    // catalogue's codes.
    return uiLanguages.isEmpty() ? locale.name() : QLocale(uiLanguages.first()).name();
}

} // namespace

QMap<QString, QString>& I18N::names()
{
    // Created on first use and returned by reference, so that loadLanguages() fills the same map
    // the lookups read.
    static QMap<QString, QString> map;
    return map;
}

QMap<QString, QString>& I18N::installerIds()
{
    static QMap<QString, QString> map;
    return map;
}

void I18N::loadLanguages()
{
    QFile file(LanguageFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const Catalogue read = readLanguageFile(file.readAll());
    for (auto it = read.names.constBegin(); it != read.names.constEnd(); ++it)
        names().insert(it.key(), it.value());
    for (auto it = read.installerIds.constBegin(); it != read.installerIds.constEnd(); ++it)
        installerIds().insert(it.key(), it.value());
}

I18N::Catalogue I18N::readLanguageFile(const QByteArray& json)
{
    const QStringList supported = SupportedLanguages.split(QLatin1Char(','));
    // Invalid JSON gives a null document with an empty object, so the loop below does not run.
    const QJsonObject languageFile = QJsonDocument::fromJson(json).object();
    Catalogue catalogue;
    for (auto it = languageFile.constBegin(); it != languageFile.constEnd(); ++it) {
        if (!supported.contains(it.key()))
            continue;
        const QJsonArray entry = it.value().toArray();
        catalogue.names.insert(it.key(), entry.at(1).toVariant().toString());
        // The detour through QVariant also accepts an id written as a number: 7 becomes "7", where
        // QJsonValue::toString() would give an empty text.
        catalogue.installerIds.insert(it.key(), entry.at(0).toVariant().toString());
    }
    return catalogue;
}

QMap<QString, QString> I18N::languages()
{
    return names();
}

QString I18N::getInstallerLanguage()
{
    const QString value = Os::RegistryStore().value(registryPath(), Constants::InstallerLanguageValue);
    ZU_LOG_INFO << "Registry path for installer is: " << registryPath() << " code: " << value;
    // A reverse search in code order: if two codes shared an id, the earlier code, such as "es"
    // before "es_419", would win.
    const QMap<QString, QString>& ids = installerIds();
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        if (it.value() == value)
            return it.key();
    }
    return QString();
}

void I18N::setInstallerLanguage(const QString& code)
{
    const QString id = installerIds().value(code);
    ZU_LOG_INFO << "Registry path for installer is: " << registryPath() << " lang: " << code << " code: " << id;
    if (!id.isEmpty())
        Os::RegistryStore().setValue(registryPath(), Constants::InstallerLanguageValue, id);
}

QString I18N::chooseStartupLanguage(const QLocale& systemLocale)
{
    const QString localeName = uiLocaleName(systemLocale);
    ZU_LOG_INFO << "systemLocale: " << localeName;

    const QString stored = Vorn::readSetting(Vorn::SettingsCatalogue::ActiveLanguage);
    const QString installer = getInstallerLanguage();

    QStringList candidates;
    if (!installer.isEmpty())
        candidates << installer;
    // The full name precedes its two letters, so "fr_CA" is found as itself, while "fr_CH" is not
    // a supported code and ends at "fr". For "zh_TW" neither "zh_TW" nor "zh" is supported, which
    // leaves "en".
    candidates << stored << localeName << localeName.left(2);

    // Used without asking the catalogue, so there is a result even when no language was loaded.
    QString language = FallbackLanguage;
    for (const QString& candidate : qAsConst(candidates)) {
        if (names().contains(candidate)) {
            language = candidate;
            break;
        }
    }
    ZU_LOG_INFO << "language: " << language;

    // The chosen language is never empty, so a missing key is rewritten too.
    if (stored != language)
        Vorn::writeSetting(Vorn::SettingsCatalogue::ActiveLanguage, language);
    return language;
}

QString I18N::translationsDirectory(const QString& applicationDir)
{
    const QString besideProgram = applicationDir + QStringLiteral("/translations");
    if (QDir(besideProgram).exists())
        return besideProgram;
    // Returned without a check that it exists.
    return applicationDir + QStringLiteral("/../translations");
}
