#pragma once

#include <QByteArray>
#include <QTranslator>

// Wraps every text of one translation context in angle brackets, so a test sees which texts were
// translated, and in which context.
class MarkingTranslator : public QTranslator
{
public:
    explicit MarkingTranslator(const char* context)
        : m_Context(context)
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (m_Context != context)
            return QString();
        return QLatin1Char('<') + QLatin1String(sourceText) + QLatin1Char('>');
    }

private:
    QByteArray m_Context;
};
