/*
 * Lists the installed languages in a combo box and, on save, stores the chosen code and reloads
 * the running translators. Each entry carries the language's name as text and its code as data,
 * and the code is what gets compared, stored and built into file names.
 */
#include "Preferences/language_handler.h"

#include "Preferences/application_link.h"
#include "Preferences/connect_save.h"
#include "Preferences/ui_preferences_form.h"
#include "Utils/text/i18n.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

#include <algorithm>

namespace Preferences {

namespace {

const QString FallbackLanguage = QStringLiteral("en");
// addItem(name, code) keeps its data under Qt::UserRole, so this must stay the same role for
// saveSettings() to read the code back.
constexpr int CodeRole = Qt::UserRole;

QString storedLanguage()
{
    return Vorn::readSetting(Vorn::SettingsCatalogue::ActiveLanguage, FallbackLanguage);
}

} // namespace

LanguageHandler::LanguageHandler(const Translators& translators, Ui_preferencesForm* form, QObject* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Translators(translators)
{
    connectSave(this, parent);

    const QString current = storedLanguage();
    const QMap<QString, QString> catalogue = I18N::languages();
    QStringList names = catalogue.values();
    std::sort(names.begin(), names.end());
    // Codes that share a name make one entry, and key() below returns the first of them in the
    // map's order.
    names.removeDuplicates();
    const QString applicationDir = QCoreApplication::applicationDirPath();
    for (const QString& name : qAsConst(names)) {
        const QString code = catalogue.key(name);
        if (!isInstalled(code, applicationDir))
            continue;
        m_Form->languageSelect->addItem(name, code);
        if (code == current)
            m_Form->languageSelect->setCurrentIndex(m_Form->languageSelect->count() - 1);
    }
    // Connected after the list is filled, because adding the first entry already changes the
    // current index and would enable saving.
    ZU_CONNECT(
        m_Form->languageSelect, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LanguageHandler::changed);
}

// Looks beside the executable and one directory up: for "en" that is translations/ui_en.qm and
// ../translations/ui_en.qm.
bool LanguageHandler::isInstalled(const QString& code, const QString& applicationDir)
{
    const QString file = QStringLiteral("ui_") + code + QStringLiteral(".qm");
    return QFileInfo::exists(applicationDir + QStringLiteral("/translations/") + file)
        || QFileInfo::exists(applicationDir + QStringLiteral("/../translations/") + file);
}

void LanguageHandler::saveSettings()
{
    const QString code = m_Form->languageSelect->currentData(CodeRole).toString();
    // The code is empty when the list has no entries; an unchanged choice skips the reload.
    if (code.isEmpty() || code == storedLanguage())
        return;
    Vorn::writeSetting(Vorn::SettingsCatalogue::ActiveLanguage, code);
    I18N::setInstallerLanguage(code);
    reloadTranslations(code);
}

void LanguageHandler::reloadTranslations(const QString& code)
{
    // The list's order is fixed: the program's own translator first, Qt's second. value() gives
    // null for an entry that is not there.
    QTranslator* ui = m_Translators.value(0);
    QTranslator* qt = m_Translators.value(1);
    // Without the application's translators the choice takes effect at the next start.
    if (!ui || !qt)
        return;
    // Only the files loaded now fall back to English; the stored code stays as chosen.
    const QString language = I18N::languages().contains(code) ? code : FallbackLanguage;
    const QString directory = I18N::translationsDirectory(QCoreApplication::applicationDirPath());
    if (!QDir(directory).exists()) {
        ZU_LOG_INFO << "No translations directory " << directory << "; the language changes at the next start";
        return;
    }
    // Loading an installed translator sends every widget a language change.
    ui->load(QStringLiteral("ui_") + language, directory);
    qt->load(QStringLiteral("qt_") + language, directory);
    QObject* app = ApplicationLink::application();
    // The application is known here only as a QObject, so the method is looked up by its signature
    // and skipped where absent. The direct connection runs it before this method returns.
    if (app && app->metaObject()->indexOfMethod("installTranslator(int,QString,QString)") >= 0)
        QMetaObject::invokeMethod(app, "installTranslator", Qt::DirectConnection, Q_ARG(int, 2),
            Q_ARG(QString, QStringLiteral("ui_custom_") + language), Q_ARG(QString, directory));
}

void LanguageHandler::changed()
{
    emit enableSave(true);
}

} // namespace Preferences
