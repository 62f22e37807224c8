/*
 * Keeps one translator per slot and reuses it, so another language is loaded into the same object
 * instead of adding a second one. Qt asks the translator installed last first, so with the order
 * in installStartupLanguage the custom texts win over the standard ones.
 */
#include "translators.h"

#include "Utils/text/i18n.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

Translators::Translators(QObject* owner)
    : m_Owner(owner)
{
}

void Translators::install(int slot, const QString& name, const QString& directory)
{
    // operator[] adds a null entry for a new slot, which is why the early return below removes it
    // again.
    QPointer<QTranslator>& translator = m_Translators[slot];
    const bool fileExists = QFileInfo::exists(directory + QLatin1Char('/') + name + QLatin1String(".qm"));
    if (slot == 2 && !fileExists && !translator) {
        m_Translators.remove(slot);
        return;
    }
    const bool created = !translator;
    if (created)
        translator = new QTranslator(m_Owner);
    translator->load(name, directory);
    if (created)
        QCoreApplication::installTranslator(translator);
}

void Translators::installStartupLanguage()
{
    I18N::loadLanguages();
    const QString language = I18N::chooseStartupLanguage(QLocale::system());
    const QString directory = I18N::translationsDirectory(QCoreApplication::applicationDirPath());
    install(0, QLatin1String("ui_") + language, directory);
    install(1, QLatin1String("qt_") + language, directory);
    install(2, QLatin1String("ui_custom_") + language, directory);
}

void Translators::removeAll()
{
    // The owner may have deleted its translators already; their pointers are then null and are
    // skipped.
    for (const QPointer<QTranslator>& translator : qAsConst(m_Translators)) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
    }
}
