/*
 * Offers page settings to QML as boolean properties whose accessors go through value() and
 * setValue(), keyed by the engine's own setting names. QML can assign them before any engine view
 * exists; QDeclarativeWebView2 calls apply() while it builds that view, before the view's creation
 * is completed. The plug-in property stands apart, because its getter is a constant and uses no
 * key.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>

// WebView2.settings: the page settings that the web engine has. They apply to the engine's view once
// the item creates it, and at once after that. Plug-ins stay off whatever QML asks.
class QDeclarativeWebSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool autoLoadImages READ autoLoadImages WRITE setAutoLoadImages NOTIFY changed)
    Q_PROPERTY(bool javascriptEnabled READ javascriptEnabled WRITE setJavascriptEnabled NOTIFY changed)
    Q_PROPERTY(bool pluginsEnabled READ pluginsEnabled WRITE setPluginsEnabled NOTIFY changed)
    Q_PROPERTY(
        bool javascriptCanOpenWindows READ javascriptCanOpenWindows WRITE setJavascriptCanOpenWindows NOTIFY changed)
    Q_PROPERTY(bool javascriptCanAccessClipboard READ javascriptCanAccessClipboard WRITE setJavascriptCanAccessClipboard
            NOTIFY changed)
    Q_PROPERTY(
        bool linksIncludedInFocusChain READ linksIncludedInFocusChain WRITE setLinksIncludedInFocusChain NOTIFY changed)
    Q_PROPERTY(
        bool printElementBackgrounds READ printElementBackgrounds WRITE setPrintElementBackgrounds NOTIFY changed)
    Q_PROPERTY(bool localStorageDatabaseEnabled READ localStorageDatabaseEnabled WRITE setLocalStorageDatabaseEnabled
            NOTIFY changed)
    Q_PROPERTY(bool localContentCanAccessRemoteUrls READ localContentCanAccessRemoteUrls WRITE
            setLocalContentCanAccessRemoteUrls NOTIFY changed)

public:
    explicit QDeclarativeWebSettings(QObject* parent = nullptr);

    bool autoLoadImages() const { return value("autoLoadImages"); }
    void setAutoLoadImages(bool on) { setValue("autoLoadImages", on); }
    bool javascriptEnabled() const { return value("javascriptEnabled"); }
    void setJavascriptEnabled(bool on) { setValue("javascriptEnabled", on); }
    // The constant makes a QML read give false even right after true was assigned, so a binding on
    // this property can't be misled by the setter.
    bool pluginsEnabled() const { return false; }
    void setPluginsEnabled(bool on);
    bool javascriptCanOpenWindows() const { return value("javascriptCanOpenWindows"); }
    void setJavascriptCanOpenWindows(bool on) { setValue("javascriptCanOpenWindows", on); }
    bool javascriptCanAccessClipboard() const { return value("javascriptCanAccessClipboard"); }
    void setJavascriptCanAccessClipboard(bool on) { setValue("javascriptCanAccessClipboard", on); }
    bool linksIncludedInFocusChain() const { return value("linksIncludedInFocusChain"); }
    void setLinksIncludedInFocusChain(bool on) { setValue("linksIncludedInFocusChain", on); }
    bool printElementBackgrounds() const { return value("printElementBackgrounds"); }
    void setPrintElementBackgrounds(bool on) { setValue("printElementBackgrounds", on); }
    // The QML name and the engine's key differ here. The getter and the setter must use the same
    // key, or a value written would not be the one read back.
    bool localStorageDatabaseEnabled() const { return value("localStorageEnabled"); }
    void setLocalStorageDatabaseEnabled(bool on) { setValue("localStorageEnabled", on); }
    bool localContentCanAccessRemoteUrls() const { return value("localContentCanAccessRemoteUrls"); }
    void setLocalContentCanAccessRemoteUrls(bool on) { setValue("localContentCanAccessRemoteUrls", on); }

    // The engine view's settings object (WebEngineSettings); every value goes there from now on.
    void apply(QObject* engineSettings);

signals:
    // One signal serves all nine properties, so an emission makes QML evaluate the bindings on
    // every one of them again, not only on the one that was set.
    void changed();

private:
    bool value(const char* name) const;
    void setValue(const char* name, bool on);

    // The engine's names and values; the engine's defaults until QML sets one.
    QVariantMap m_Values;
    // Null until apply() is called. A QPointer also turns null by itself when the engine's view
    // takes its settings object down with it, so no dangling pointer stays behind.
    QPointer<QObject> m_EngineSettings;
};
