#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Services {
class WebButtonHandler;
}
} // namespace Vorn

namespace Utils {

// Serves the main window's web-link pane: whether a link may open inside the program, where a
// chosen link goes (the pane, the desktop's browser or mail program, or the program's room-join
// handler for "zarn:" links), and the pane's tool tip. The pane shows url.
class WebButtonUiHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)

public:
    // handler may be null: nothing resolves then.
    WebButtonUiHelper(Vorn::Services::WebButtonHandler* handler, QObject* parent = nullptr);

    // The address the pane shows: the last one opened there, resolved; empty at first.
    QString url() const { return m_Url; }

    Q_INVOKABLE bool isZarn(const QString& url) const;
    // The scheme (the text before the first ":") is one the program opens itself; case-sensitive.
    Q_INVOKABLE bool delegatesLocallyAllowed(const QString& url) const;
    // targetMain: into the pane when it may show there; else out of the program.
    Q_INVOKABLE void openLink(const QString& url, bool targetMain);
    Q_INVOKABLE QString getTooltip(int error) const;

signals:
    void urlChanged();
    void zarnLinkClicked(const QString& url);

private:
    // Web and mail addresses go to the desktop; anything else is refused.
    void openOnDesktop(const QString& url);

    QPointer<Vorn::Services::WebButtonHandler> m_Handler;
    QString m_Url;
};

} // namespace Utils
