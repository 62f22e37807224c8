#pragma once

#include <QSqlDatabase>
#include <QSqlError>

namespace Vorn {
namespace Databases {

// One write transaction on an open connection: taken at once with the write lock, rolled back
// unless committed, so an error or an early return leaves the file as it was.
class SqlTransaction
{
public:
    explicit SqlTransaction(const QSqlDatabase& db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // False when the transaction could not start (the file locked by another connection).
    bool isActive() const { return m_Active; }
    // Why the start or the commit failed.
    QSqlError error() const { return m_Error; }
    bool commit();

private:
    bool run(const QString& statement);

    QSqlDatabase m_Db;
    bool m_Active = false;
    QSqlError m_Error;
};

} // namespace Databases
} // namespace Vorn
