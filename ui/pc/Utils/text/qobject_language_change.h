#pragma once

#include <QList>
#include <QObject>
#include <QWidget>

namespace Utils {

class QObjectLanguageChange;

// A top-level widget that is never shown: Qt hands it every language change, which it passes on
// to the registered objects.
class PocketWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PocketWidget(const QObjectLanguageChange* relay);

protected:
    void changeEvent(QEvent* event) override;

private:
    const QObjectLanguageChange* m_Relay;
};

// Passes Qt's language-change event on to objects that are not widgets; one per process.
class QObjectLanguageChange : public QObject
{
    Q_OBJECT
public:
    // The object's event() receives every language-change event from now on; once per object.
    static void registerObject(QObject* object);
    // Called by the application's destructor; the next registration starts a new relay.
    static void destroy();

private slots:
    void objectDestroyed(QObject* obj);

private:
    friend class PocketWidget;

    QObjectLanguageChange();
    ~QObjectLanguageChange() override;
    static QObjectLanguageChange*& instance();

    QList<QObject*> m_Objects;
    PocketWidget* m_PocketWidget;
};

} // namespace Utils
