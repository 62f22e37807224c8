#pragma once

#include <QMetaType>
#include <QString>

namespace Vorn {
namespace Ivq {

// Why the service interface refused a request: a numeric code and the server's text.
class IvqErrorInfo
{
public:
    IvqErrorInfo() = default;
    IvqErrorInfo(int code, const QString& text)
        : m_Code(code)
        , m_Text(text)
    {
    }

    int getCode() const { return m_Code; }
    QString getText() const { return m_Text; }

private:
    int m_Code = 0;
    QString m_Text;
};

} // namespace Ivq
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Ivq::IvqErrorInfo)
