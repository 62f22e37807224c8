#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QTranslator;

class Ui_preferencesForm;

namespace Preferences {

// The "Language" group: the installed user-interface languages; saving a new one stores it and
// reloads the application's translators, which re-translates every open window.
class LanguageHandler : public QObject
{
    Q_OBJECT
public:
    using Translators = QMap<int, QPointer<QTranslator>>;

    // translators: the application's, by slot (0 "ui_", 1 "qt_", 2 "ui_custom_").
    LanguageHandler(const Translators& translators, Ui_preferencesForm* form, QObject* parent);

    // Whether a "ui_" translation of the code is installed beside the program or one level up.
    static bool isInstalled(const QString& code, const QString& applicationDir);

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void changed();

private:
    void reloadTranslations(const QString& code);

    Ui_preferencesForm* m_Form;
    Translators m_Translators;
};

} // namespace Preferences
