#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {

// Joins the room that a "zarn:" link names once the session can reach it.
class ZarnUrlHandler : public QObject
{
    Q_OBJECT
public:
    // payload: the Base64 text after "zarn:", or the whole link.
    explicit ZarnUrlHandler(const QString& payload);

    QString payload() const { return m_Payload; }
    // Starts waiting for the room on the session; a null session does nothing.
    void initialize(Vorn::Sessions::SessionManagerBase* session);

private:
    QString m_Payload;
};

} // namespace Utils
