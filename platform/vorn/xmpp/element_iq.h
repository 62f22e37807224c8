#pragma once

#include <QXmppIq.h>

#include <functional>

class QXmlStreamWriter;

namespace Vorn {
namespace Xmpp {

// An iq whose child is one element of a namespace (<query/>, <pubsub/>, <enable/>), its content
// written by a function.
class ElementIq : public QXmppIq
{
public:
    using Writer = std::function<void(QXmlStreamWriter*)>;

    ElementIq(QXmppIq::Type type, const QString& to, const QString& name, const QString& xmlns, Writer content = {});

protected:
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_Name;
    QString m_Xmlns;
    Writer m_Content;
};

} // namespace Xmpp
} // namespace Vorn
