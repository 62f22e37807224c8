#pragma once

#include <QHash>
#include <QObject>

class QAction;

namespace Utils {

// ANDs the boolean reports of any number of sources and drives the bound actions with the result.
// A source's last report counts until it reports again; sources are never forgotten.
class AggregationEnabler : public QObject
{
    Q_OBJECT
public:
    // What bindAction lets the aggregate drive; combine them.
    enum BindFlag {
        BindEnabled = 1,
        BindVisible = 2,
    };

    // No sources yet: the aggregate is true.
    explicit AggregationEnabler(QObject* parent = nullptr);

    // The action follows the aggregate from now on and takes its current value at once.
    void bindAction(QAction* action, int flags);
    // Records the source's report and emits enabled() when the aggregate changes.
    void setEnabledFor(bool value, QObject* source);

signals:
    void enabled(bool enabled);

public slots:
    // The sending object is the source, so every signal connected here counts on its own.
    void setEnabled(bool enabled);
    void enable();
    void disable();

private:
    QHash<QObject*, bool> m_Sources;
    bool m_Aggregate = true;
};

} // namespace Utils
