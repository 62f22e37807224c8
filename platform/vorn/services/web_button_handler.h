#pragma once

#include "vorn/services/web_link.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
}
namespace Sessions {
class SessionManagerBase;
}

namespace Services {

class WebGroupsModel;

// The provider's web links for the main window's web-link pane. The configuration's text of
// id 412 describes them as JSON:
//
//   {"direct": false, "url": "https://portal.example.com/?u={user}", "target": "main",
//    "defaultLang": "en", "tooltip": {"en": "Portal"},
//    "groups": [{"name": {"en": "Portal"}, "expanded": true,
//                "links": [{"title": {"en": "Help"}, "description": {"en": "..."},
//                           "url": "https://...", "target": "main"}]}]}
//
// A direct pane shows "url" at once ("target" "main": in the pane, else in the browser); otherwise
// the pane lists the groups. An address may hold "{user}" (the user's IM address) and "{lang}"
// (the active language), which resolveUrl fills in. Missing or unreadable links set error 1.
class WebButtonHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool direct READ getDirect CONSTANT)
    Q_PROPERTY(bool targetMain READ targetMain CONSTANT)
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(QString activeLang READ activeLanguage NOTIFY activeLanguageChanged)
    Q_PROPERTY(QString defaultLang READ defaultLanguage CONSTANT)
    Q_PROPERTY(int error READ error CONSTANT)
    // The left pane's button: ready once the links are read; the direct address with its
    // placeholders filled in; the button's own tool tip ("tooltip", empty when not given).
    Q_PROPERTY(bool isReady READ isReady CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY activeLanguageChanged)

public:
    enum Error { NoError = 0, ConfigurationError = 1, ContentError = 2 };
    Q_ENUM(Error)

    WebButtonHandler(Vorn::Sessions::SessionManagerBase* session, const Vorn::Configuration::Config* configuration,
        Vorn::Contacts::Contacts* contacts, const QString& defaultLanguage, QObject* parent);

    bool getDirect() const { return m_Direct; }
    bool targetMain() const { return m_TargetMain; }
    Q_INVOKABLE QString ConfigurationUrl() const { return m_Url; }
    QAbstractItemModel* model() const;
    QString activeLanguage() const { return m_ActiveLanguage; }
    void setActiveLanguage(const QString& language);
    QString defaultLanguage() const { return m_DefaultLanguage; }
    int error() const { return m_Error; }
    bool isReady() const { return true; }
    QString url() const;
    QString tooltip() const { return localized(m_Tooltip, m_ActiveLanguage, m_DefaultLanguage); }

    // Fills in the address's placeholders, in place.
    void resolveUrl(QString& url) const;

signals:
    void activeLanguageChanged();

private:
    void read(const QString& json);

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    WebGroupsModel* m_Model;
    bool m_Direct = false;
    bool m_TargetMain = false;
    QString m_Url;
    LocalizedText m_Tooltip;
    QString m_ActiveLanguage;
    QString m_DefaultLanguage;
    int m_Error = NoError;
};

} // namespace Services
} // namespace Vorn
