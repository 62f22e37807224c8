#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the URLs of the given schemes that the program hands to the desktop
// (QDesktopServices::openUrl) while it lives, instead of opening them.
class DesktopUrlCapture : public QObject
{
    Q_OBJECT
public:
    explicit DesktopUrlCapture(const QStringList& schemes);
    ~DesktopUrlCapture() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QStringList m_Schemes;
};
