#pragma once

#include "libqml/window/qml_window.h"

#include <QVariantList>

namespace QML {

// The About window: product, version, copyright and the credits of the components this build uses.
// One at a time; it deletes itself when closed.
class About : public Window
{
    Q_OBJECT
    Q_PROPERTY(QString versionInfo READ versionInfo NOTIFY versionInfoChanged)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString organizationName READ organizationName CONSTANT)
    Q_PROPERTY(int buildYear READ buildYear CONSTANT)
    Q_PROPERTY(QString qtversionInfo READ qtversionInfo NOTIFY versionInfoChanged)
    Q_PROPERTY(QVariantList credits READ credits CONSTANT)

public:
    static const char* const SceneUrl;

    explicit About(bool alwaysOnTop, QWidget* parent = nullptr);
    ~About() override;

    QString versionInfo() const;
    QString productName() const;
    QString organizationName() const;
    int buildYear() const;
    QString qtversionInfo() const;
    // Credits::byLicence(): one group per licence.
    QVariantList credits() const;

    // The year of a compiler build-date text ("Dec 14 2026", "Jan  5 2027"); 0 when unreadable.
    static int yearOfBuildDate(const QString& buildDate);
    // The organisation as the copyright notice names it.
    static QString organizationNotice(const QString& organization);

    QString helpContext() const override;
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;

signals:
    void versionInfoChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTitle();
};

} // namespace QML
