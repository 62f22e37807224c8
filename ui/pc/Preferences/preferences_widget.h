#pragma once

#include "Preferences/ui_preferences_form.h"
#include "Utils/windowing/help_interface.h"

#include <QMap>
#include <QPointer>
#include <QTranslator>

class QAbstractItemModel;

namespace Preferences {
struct PageOffer;
}
namespace Vorn {
namespace Sessions {
class SessionManagerBase;
} // namespace Sessions
} // namespace Vorn

namespace Widgets {

// The preferences window's pages: owns the form "preferencesForm", decides which tabs and groups
// a session is offered and creates one handler per group of options. The handlers are its
// children; they save on saveSettings() and undo what they started on cancelSettings().
//
// The handlers are made, and save, in this order: general settings, language, logging, sounds,
// audio, team telephony, credentials, video, add-ins, confirmations. Without a media engine the
// Audio and Video tabs and the Team Telephony group are greyed out: nothing of them could be saved.
class PreferencesWidget : public Utils::HelpInterface
{
    Q_OBJECT
    // For the connector list, which reads both through its "rootWindow".
    Q_PROPERTY(QAbstractItemModel* addinsModel READ addinsModel CONSTANT)
    Q_PROPERTY(QString languageChangeProperty READ languageChangeProperty NOTIFY languageChanged)

public:
    using Translators = QMap<int, QPointer<QTranslator>>;

    // The initial tab numbers.
    enum Tab {
        GeneralTab = 0,
        AudioTab = 1,
        VideoTab = 2,
        CredentialsTab = 3,
        ProxyTab = 4,
        AddinsTab = 5,
    };

    static const char* const ConnectorListUrl;

    // session is null when nobody is signed in; the add-ins model (not owned) may be null.
    PreferencesWidget(Vorn::Sessions::SessionManagerBase* session, const Translators& translators, int tab,
        QAbstractItemModel* addinsModel, QWidget* parent = nullptr);
    ~PreferencesWidget() override;

    Ui_preferencesForm* form() { return &m_Form; }
    QAbstractItemModel* addinsModel() const { return m_AddinsModel; }
    QString languageChangeProperty() const { return QString(); }

    // The title of the tab shown.
    QString helpContext() const override;

    // The sound-event list's height for its rows, the first row's font size and the available
    // height of the screen; 0 where the list keeps the form's height.
    static int soundEventListHeight(int rows, int firstRowPointSize, int screenHeight);

signals:
    void enableSave(bool enable);
    void saveSettings();
    void cancelSettings();
    void qualityDetectionEnabled();
    void languageChanged();

public slots:
    // The connector list shows exactly while the add-ins model has a row.
    void setAddinsListVisibility();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    // Greys out what needs a session and hides its groups.
    void offerSignedIn(bool signedIn);
    void selectTab(int tab);
    void removeTab(QWidget* page);
    void setupAddins(const Preferences::PageOffer& offer);
    // Without the session's media engine nothing of calls can be edited or saved.
    void disableCallOptions();
    void removeCredentialsTabWhenEmpty();
    void readProxySettings();
    void fitWidestPage();

    Ui_preferencesForm m_Form;
    QPointer<QAbstractItemModel> m_AddinsModel;
    bool m_Fitted = false;
};

} // namespace Widgets
