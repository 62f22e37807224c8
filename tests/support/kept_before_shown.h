/*
 * Checks a model's rows against a fresh database read whenever the model reports an insert, a
 * reset or a change. With model and watcher in one thread the check runs inside the signal, so a
 * message stored just after it still counts as a fault. Faults accumulate, and a row reported
 * twice while wrong is listed twice.
 */
#pragma once

#include "vorn/data/message_data.h"
#include "vorn/databases/comms.h"
#include "vorn/models/chat_model.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

// Watches a chat's model against the communications history database: each message the model
// shows, and each delivery it shows, the database must hold already. faults() names those it did
// not ("text: not kept", "text: status 1 kept as 2").
class KeptBeforeShown : public QObject
{
public:
    KeptBeforeShown(Vorn::Models::ChatModel* model, Vorn::Databases::Comms* database, const QString& chat)
        : m_Model(model)
        , m_Database(database)
        , m_Chat(chat)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { check(first, last); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { check(0, m_Model->rowCount() - 1); });
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { check(from.row(), to.row()); });
    }

    QStringList faults() const { return m_Faults; }

private:
    void check(int first, int last)
    {
        // Resetting to an empty model asks for rows 0 to -1, which ends here, as does a signal
        // after the database is gone.
        if (!m_Model || !m_Database || first > last)
            return;
        QHash<QString, int> kept;
        for (const Vorn::Data::Message::Data& message : m_Database->chatMessages(m_Chat, QDateTime()))
            kept.insert(message.id(), message.status());
        const QList<Vorn::Data::Message::Data>& shown = m_Model->getMessages();
        // The second bound skips reported rows that lie beyond the message list.
        for (int row = first; row <= last && row < shown.size(); ++row) {
            const Vorn::Data::Message::Data& message = shown.at(row);
            // Absence is tested first because value() gives 0 for an unknown id, which would pass
            // for a kept status of 0.
            if (!kept.contains(message.id()))
                m_Faults.append(message.text() + QStringLiteral(": not kept"));
            else if (kept.value(message.id()) != message.status())
                m_Faults.append(QStringLiteral("%1: status %2 kept as %3")
                                    .arg(message.text())
                                    .arg(message.status())
                                    .arg(kept.value(message.id())));
        }
    }

    QPointer<Vorn::Models::ChatModel> m_Model;
    QPointer<Vorn::Databases::Comms> m_Database;
    QString m_Chat;
    QStringList m_Faults;
};
