/*
 * Runs BEGIN IMMEDIATE, COMMIT and ROLLBACK as plain statements, with m_Active deciding whether
 * the destructor still has to roll back.
 */
#include "vorn/databases/sql_transaction.h"

#include <QSqlQuery>

namespace Vorn {
namespace Databases {

SqlTransaction::SqlTransaction(const QSqlDatabase& db)
    : m_Db(db)
{
    m_Active = run(QStringLiteral("BEGIN IMMEDIATE"));
}

SqlTransaction::~SqlTransaction()
{
    if (m_Active)
        run(QStringLiteral("ROLLBACK"));
}

bool SqlTransaction::commit()
{
    if (!m_Active)
        return false;
    if (!run(QStringLiteral("COMMIT"))) {
        // A COMMIT refused as busy leaves the transaction open.
        run(QStringLiteral("ROLLBACK"));
        m_Active = false;
        return false;
    }
    m_Active = false;
    return true;
}

bool SqlTransaction::run(const QString& statement)
{
    QSqlQuery query(m_Db);
    if (query.exec(statement))
        return true;
    // The first error stays, so a failing ROLLBACK cannot hide why COMMIT failed.
    if (!m_Error.isValid())
        m_Error = query.lastError();
    return false;
}

} // namespace Databases
} // namespace Vorn
