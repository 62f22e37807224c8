#pragma once

#include <QByteArray>
#include <QQuickItem>
#include <QString>

class QMessageLogContext;

namespace QML {

// Lets QML write full log records: encode() marks a record as JSON text for console.log, and the
// Qt message handler hands every message to logEncodedMessage(), which writes the marked ones.
// An item only so that QML can declare it; it draws nothing.
class Logger : public QQuickItem
{
    Q_OBJECT

public:
    // 0 to 5 are the base library's log levels.
    enum Level { ETrace = 0, EDebug = 1, EInfo = 2, EWarning = 3, EError = 4, EFatal = 5, EUndefined = 6 };
    Q_ENUM(Level)

    // One decoded record.
    class Context
    {
    public:
        void setLevel(Level level);
        void setMessage(const QString& message) { m_Message = message; }
        void setFile(const QByteArray& file) { m_File = file; }
        void setLine(int line) { m_Line = line; }
        void setFunction(const QByteArray& function) { m_Function = function; }

        // EInfo, after an assertion record, when no level was set.
        Level getLevel() const;
        QString getMessage() const { return m_Message; }
        QByteArray getFile() const { return m_File; }
        int getLine() const { return m_Line; }
        QByteArray getFunction() const { return m_Function; }

        // Takes whatever location the record lacks from the Qt message's context.
        void fill(const QMessageLogContext* ctx);

    private:
        Level m_Level = EUndefined;
        QString m_Message;
        QByteArray m_File;
        int m_Line = 0;
        QByteArray m_Function;
    };

    explicit Logger(QQuickItem* parent = nullptr);

    Q_INVOKABLE QString encode(Level level, const QString& message) const;
    Q_INVOKABLE QString encode(
        Level level, const QString& message, const QString& file, int line, const QString& function) const;

    static Context decode(const QString& message);
    // True when the message was a record and has been written; nothing is written otherwise.
    static bool logEncodedMessage(const QString& message, const QMessageLogContext* context);

private:
    static bool canDecode(const QString& message);
};

} // namespace QML
