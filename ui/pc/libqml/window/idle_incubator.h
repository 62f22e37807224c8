#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

namespace QML {

// Builds the QML objects that may come late (a list's rows beyond its visible ones) in short
// slices while the event loop is idle, so that a window shows its first frame without waiting
// for them. One for the shared engine: a view's own window would only incubate for itself.
class IdleIncubator : public QObject, public QQmlIncubationController
{
    Q_OBJECT
public:
    static constexpr int SliceMs = 5;

    explicit IdleIncubator(QObject* parent = nullptr);

    // How many slices it has run, for a look at how the work was spread.
    int slicesRun() const { return m_Slices; }

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void onIdle();

    QTimer m_Idle;
    int m_Slices = 0;
};

} // namespace QML
