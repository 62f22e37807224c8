#pragma once

#include "Preferences/ui_preferences_form.h"
#include "support/settings_store_fixture.h"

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
