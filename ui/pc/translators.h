#pragma once

#include <QMap>
#include <QPointer>
#include <QTranslator>

// The program's translators, by slot (0 "ui_", 1 "qt_", 2 "ui_custom_"): made as children of the
// application and installed on first use, for the whole run.
class Translators
{
public:
    explicit Translators(QObject* owner);

    const QMap<int, QPointer<QTranslator>>& map() const { return m_Translators; }
    // Loads name + ".qm" from directory into the translator of a slot, creating and installing
    // it on first use. A custom file that does not exist makes no translator.
    void install(int slot, const QString& name, const QString& directory);
    // The start-up language's files, from the installation's translations.
    void installStartupLanguage();
    // The application's end: no translator is installed any more.
    void removeAll();

private:
    QObject* m_Owner;
    QMap<int, QPointer<QTranslator>> m_Translators;
};
