/*
 * Checks the text format that carries QML log calls through Qt's message handling: a marker
 * followed by a JSON object with level, message and, in the full form, file, line and function.
 * The tests follow a record along its path, from Logger::encode(), called from C++, from a QML
 * expression and from the script library, through Logger::decode() into a Logger::Context, and on
 * to Logger::logEncodedMessage(), which writes it to the log. A LogCapture created at the start of
 * a test collects what is logged, and the helpers split those records into failed assertions of
 * "AppLogger" and forwarded messages of "QtLogger". Several tests therefore depend on the order of
 * calls, because reading a level that was never set writes an assertion record itself.
 */
#include "libqml/items/qml_logger.h"
#include "libqml/utils/foundation_qml_types.h"

#include "Utils/text/constants.h"
#include "support/log_capture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtTest>

#include <memory>

using QML::Logger;
using Zu::Core::Logging::Record;

namespace {

// These texts are compared with whole record messages, so they must match the logged assertions
// character for character. Those that speak of returning belong to checks that leave the function
// early. LevelSetUndefinedAssertion has no such ending, because there the function carries on and
// stores the value.
const QString LevelUnsetAssertion
    = QStringLiteral("m_Level != Logger::EUndefined failed. Returning from failed assertion with return value");
const QString LevelSetUndefinedAssertion = QStringLiteral("level != Logger::EUndefined failed");
const QString NotMarkedAssertion
    = QStringLiteral("canDecode( message ) failed. Returning from failed assertion with return value");
const QString NullContextAssertion = QStringLiteral("ctx failed. Returning from failed assertion");

// Where console.log was called, as Qt reports it.
const char ContextFile[] = "qrc:/qml/Panel.qml";
// Not zero, and different from every line number the test rows put into a record, so a result of
// 17 can only have come from the Qt context.
const int ContextLine = 17;
const char ContextFunction[] = "expression for onClicked";

// The JSON is read as UTF-8, so rows may spell non-ASCII characters as raw bytes. Nothing is
// checked here, which lets rows build broken records as well.
QString marked(const char* json)
{
    return Constants::QmlLogMarker + QString::fromUtf8(json);
}

// The assertion records of the bridge, in the order written.
QStringList assertions(const LogCapture& capture)
{
    // Both conditions are needed: the logger name leaves out the forwarded messages of "QtLogger",
    // and the level leaves out anything "AppLogger" writes that is not an error.
    QStringList result;
    for (const Record& record : capture.records())
        if (record.logger == QLatin1String("AppLogger") && record.level == Zu::Core::Logging::Error)
            result.append(record.message);
    return result;
}

// Keeps the order of writing, like assertions(), but takes records of every level from the one
// logger.
QList<Record> recordsOf(const LogCapture& capture, const QString& logger)
{
    QList<Record> result;
    for (const Record& record : capture.records())
        if (record.logger == logger)
            result.append(record);
    return result;
}

// The JSON object after the marker, with the keys in the order the text holds them.
QJsonObject jsonAfterMarker(const QString& text, QStringList* keysInTextOrder)
{
    // The marker is cut off by length alone, so callers check startsWith() first.
    const QByteArray json = text.mid(Constants::QmlLogMarker.size()).toUtf8();
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    // On a parse error keysInTextOrder is left untouched. The callers pass an empty list, so their
    // comparison of the keys then fails.
    if (error.error != QJsonParseError::NoError)
        return {};
    // QJsonObject returns its keys sorted, whatever the text looked like, so the real order has to
    // come from the text. Each key is searched as "key": and filed under its byte offset, and the
    // map then yields the keys by rising offset. For {"Level":2,"Message":"hi"} the offsets are 1
    // and 11, less the opening quote's own place in the count, which makes no difference to the
    // order.
    QMap<int, QString> byPosition;
    for (const QString& key : object.keys())
        byPosition.insert(json.indexOf('"' + key.toUtf8() + "\":"), key);
    *keysInTextOrder = byPosition.values();
    return object;
}

} // namespace

// Holds no fields, so each test builds its own Logger, Context and LogCapture and none relies on
// what another one left behind. A slot ending in _data supplies the rows for the slot of the same
// name without that ending.
class TestQmlLogger : public QObject
{
    Q_OBJECT

private slots:
    void levelEnumeration_data();
    void levelEnumeration();

    void encodeShortForm();
    void encodeFullForm();
    void encodeFromQml();
    void scriptLibraryEncodesTheCallersPlace();

    void contextFields();
    void contextLevel_data();
    void contextLevel();
    void contextLevelUndefined();
    void contextFill_data();
    void contextFill();
    void contextFillWithoutContext();

    void decode_data();
    void decode();
    void roundTrip_data();
    void roundTrip();

    void logEncodedMessage_data();
    void logEncodedMessage();
    void logEncodedMessageWithoutContext();
};

void TestQmlLogger::levelEnumeration_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("value");

    // The numbers are part of the record format: encode() writes them as "Level" and scripts may
    // pass them as plain numbers. Reordering the enumeration would change the meaning of both.
    QTest::newRow("trace") << QByteArray("ETrace") << 0;
    QTest::newRow("debug") << QByteArray("EDebug") << 1;
    QTest::newRow("info") << QByteArray("EInfo") << 2;
    QTest::newRow("warning") << QByteArray("EWarning") << 3;
    QTest::newRow("error") << QByteArray("EError") << 4;
    QTest::newRow("fatal") << QByteArray("EFatal") << 5;
    QTest::newRow("undefined") << QByteArray("EUndefined") << 6;
}

void TestQmlLogger::levelEnumeration()
{
    QFETCH(QByteArray, key);
    QFETCH(int, value);

    // What QML reads as Logger.ETrace and so on.
    const QMetaEnum levels = QMetaEnum::fromType<Logger::Level>();
    QVERIFY(levels.isValid());
    // Ties the enumeration to Logger's own meta object, which is what makes its keys readable
    // through the type name in QML.
    QCOMPARE(levels.enclosingMetaObject(), &Logger::staticMetaObject);
    // The rows only look up known keys, so this count is what catches a key added without a row.
    QCOMPARE(levels.keyCount(), 7);
    bool found = false;
    // keyToValue() returns -1 for an unknown key, and the flag checked next tells that apart from
    // a real value.
    QCOMPARE(levels.keyToValue(key.constData(), &found), value);
    QVERIFY(found);
}

void TestQmlLogger::encodeShortForm()
{
    Logger logger;
    const QString text = logger.encode(Logger::EInfo, QStringLiteral("hi"));

    QVERIFY(text.startsWith(Constants::QmlLogMarker));
    QStringList keys;
    const QJsonObject object = jsonAfterMarker(text, &keys);
    // The short form must leave out File, Line and Function entirely rather than write them empty.
    QCOMPARE(keys, (QStringList {"Level", "Message"}));
    QVERIFY(object.value("Level").isDouble());
    QCOMPARE(object.value("Level").toDouble(), 2.0);
    QCOMPARE(object.value("Message").toString(), QStringLiteral("hi"));
}

void TestQmlLogger::encodeFullForm()
{
    Logger logger;
    const QString text = logger.encode(
        Logger::EWarning, QStringLiteral("full"), QStringLiteral("qrc:/qml/Main.qml"), 42, QStringLiteral("onClicked"));

    QVERIFY(text.startsWith(Constants::QmlLogMarker));
    QStringList keys;
    const QJsonObject object = jsonAfterMarker(text, &keys);
    // The keys stand in alphabetical order in the text, not in the order of encode()'s parameters.
    QCOMPARE(keys, (QStringList {"File", "Function", "Level", "Line", "Message"}));
    QCOMPARE(object.value("File").toString(), QStringLiteral("qrc:/qml/Main.qml"));
    QCOMPARE(object.value("Function").toString(), QStringLiteral("onClicked"));
    QVERIFY(object.value("Level").isDouble());
    QCOMPARE(object.value("Level").toDouble(), 3.0);
    QVERIFY(object.value("Line").isDouble());
    QCOMPARE(object.value("Line").toDouble(), 42.0);
    QCOMPARE(object.value("Message").toString(), QStringLiteral("full"));
}

void TestQmlLogger::encodeFromQml()
{
    // Both overloads must stay reachable from script, the enumeration arriving as a number.
    Logger logger;
    // Declared after the logger, so the engine is destroyed first and its root context never holds
    // a logger that is already gone.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("logger"), &logger);

    QQmlExpression shortForm(engine.rootContext(), nullptr, QStringLiteral("logger.encode(1, 'from qml')"));
    // The expected text comes from the same overload called in C++, so this checks only how script
    // arguments are converted: 1 has to arrive as EDebug. The content itself is checked by the two
    // tests before.
    QCOMPARE(shortForm.evaluate().toString(), logger.encode(Logger::EDebug, QStringLiteral("from qml")));
    // Asked after evaluate(), since an error is known only once the expression has run.
    QVERIFY(!shortForm.hasError());

    // Five arguments select the other overload. Here 4 stands for EError and 9 is the line.
    QQmlExpression fullForm(
        engine.rootContext(), nullptr, QStringLiteral("logger.encode(4, 'from qml', 'qrc:/a.qml', 9, 'f')"));
    QCOMPARE(fullForm.evaluate().toString(),
        logger.encode(
            Logger::EError, QStringLiteral("from qml"), QStringLiteral("qrc:/a.qml"), 9, QStringLiteral("f")));
    QVERIFY(!fullForm.hasError());
}

// The library a scene imports writes the full form, with the file and line where it was called.
void TestQmlLogger::scriptLibraryEncodesTheCallersPlace()
{
    // Has to run before the component is compiled, or the import of Zelvana 1.0 in the scene
    // cannot be resolved.
    QML::registerFoundationTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Reading the undeclared name _ throws a ReferenceError, and the error object returned from
    // the catch block carries the place where it was thrown. LogHelper.context() receives that
    // object. The throwing function stands on the seventh line of this text, counting from the
    // first import, so adding or removing a line above it changes the number expected below.
    component.setData("import QtQuick 2.15\n"
                      "import Zelvana 1.0 as Z\n"
                      "import \"qrc:/js/logging.js\" as LogHelper\n"
                      "Item {\n"
                      "    Z.Logger { id: logger }\n"
                      "    property string record: LogHelper.encode(logger, Z.Logger.EWarning, 'from the library',\n"
                      "        LogHelper.context(function() { try { _; } catch (e) { return e; } }()))\n"
                      "}\n",
        QUrl(QStringLiteral("file:///logging_scene.qml")));
    // create() hands the object to the caller and returns null on failure, in which case the
    // component's error text explains why. The pointer is declared after the engine, so the scene
    // goes first.
    std::unique_ptr<QObject> scene(component.create());
    QVERIFY2(scene, qPrintable(component.errorString()));
    const Logger::Context record = Logger::decode(scene->property("record").toString());
    QCOMPARE(record.getLevel(), Logger::EWarning);
    QCOMPARE(record.getMessage(), QStringLiteral("from the library"));
    // The URL passed to setData() is what the engine reports as the file. No such file has to
    // exist, because the text is given directly.
    QCOMPARE(QString::fromLatin1(record.getFile()), QStringLiteral("file:///logging_scene.qml"));
    QCOMPARE(record.getLine(), 7);
}

void TestQmlLogger::contextFields()
{
    LogCapture capture;
    Logger::Context context;
    QVERIFY(context.getMessage().isEmpty());
    QVERIFY(context.getFile().isEmpty());
    QCOMPARE(context.getLine(), 0);
    QVERIFY(context.getFunction().isEmpty());

    context.setMessage(QStringLiteral("text"));
    context.setFile("qrc:/a.qml");
    context.setLine(12);
    context.setFunction("handler");
    QCOMPARE(context.getMessage(), QStringLiteral("text"));
    QCOMPARE(context.getFile(), QByteArray("qrc:/a.qml"));
    QCOMPARE(context.getLine(), 12);
    QCOMPARE(context.getFunction(), QByteArray("handler"));
    // Checked before getLevel() is called, to show that none of the other getters and setters logs
    // anything, even on unset fields.
    QVERIFY(capture.records().isEmpty());

    // Never set: reads as EInfo, with the assertion record.
    QCOMPARE(context.getLevel(), Logger::EInfo);
    QCOMPARE(assertions(capture), QStringList {LevelUnsetAssertion});
}

void TestQmlLogger::contextLevel_data()
{
    QTest::addColumn<Logger::Level>("level");

    // EUndefined is missing on purpose, since setting it is reported and reads back as another
    // level; contextLevelUndefined() covers it.
    QTest::newRow("trace") << Logger::ETrace;
    QTest::newRow("debug") << Logger::EDebug;
    QTest::newRow("info") << Logger::EInfo;
    QTest::newRow("warning") << Logger::EWarning;
    QTest::newRow("error") << Logger::EError;
    QTest::newRow("fatal") << Logger::EFatal;
}

void TestQmlLogger::contextLevel()
{
    QFETCH(Logger::Level, level);

    LogCapture capture;
    Logger::Context context;
    context.setLevel(level);
    QCOMPARE(context.getLevel(), level);
    QVERIFY(capture.records().isEmpty());
}

void TestQmlLogger::contextLevelUndefined()
{
    LogCapture capture;
    Logger::Context context;
    // A valid level comes first, so that the test can tell whether the second call replaces it or
    // is ignored.
    context.setLevel(Logger::EWarning);
    context.setLevel(Logger::EUndefined);
    QCOMPARE(assertions(capture), QStringList {LevelSetUndefinedAssertion});

    // Stored anyway: the earlier level is gone.
    QCOMPARE(context.getLevel(), Logger::EInfo);
    QCOMPARE(assertions(capture), (QStringList {LevelSetUndefinedAssertion, LevelUnsetAssertion}));
}

void TestQmlLogger::contextFill_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QByteArray>("filledFile");
    QTest::addColumn<int>("filledLine");
    QTest::addColumn<QByteArray>("filledFunction");

    QTest::newRow("nothing set") << QByteArray() << 0 << QByteArray() << QByteArray(ContextFile) << ContextLine
                                 << QByteArray(ContextFunction);
    QTest::newRow("everything set") << QByteArray("qrc:/b.qml") << 42 << QByteArray("f") << QByteArray("qrc:/b.qml")
                                    << 42 << QByteArray("f");
    QTest::newRow("only file set") << QByteArray("qrc:/b.qml") << 0 << QByteArray() << QByteArray("qrc:/b.qml")
                                   << ContextLine << QByteArray(ContextFunction);
    QTest::newRow("only line set") << QByteArray() << 3 << QByteArray() << QByteArray(ContextFile) << 3
                                   << QByteArray(ContextFunction);
    QTest::newRow("only function set") << QByteArray() << 0 << QByteArray("f") << QByteArray(ContextFile) << ContextLine
                                       << QByteArray("f");
    // Only 0 counts as unset, so -1 is not replaced by 17. A check for line <= 0 would fail this
    // row.
    QTest::newRow("negative line kept") << QByteArray() << -1 << QByteArray() << QByteArray(ContextFile) << -1
                                        << QByteArray(ContextFunction);
}

void TestQmlLogger::contextFill()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, function);
    QFETCH(QByteArray, filledFile);
    QFETCH(int, filledLine);
    QFETCH(QByteArray, filledFunction);

    LogCapture capture;
    Logger::Context context;
    // Level and message are set so that the checks after fill() can show it leaves both alone. An
    // unset level would also write an assertion record when read.
    context.setLevel(Logger::EDebug);
    context.setMessage(QStringLiteral("m"));
    context.setFile(file);
    context.setLine(line);
    context.setFunction(function);

    const QMessageLogContext qtContext(ContextFile, ContextLine, ContextFunction, "qml");
    context.fill(&qtContext);
    QCOMPARE(context.getFile(), filledFile);
    QCOMPARE(context.getLine(), filledLine);
    QCOMPARE(context.getFunction(), filledFunction);
    QCOMPARE(context.getLevel(), Logger::EDebug);
    QCOMPARE(context.getMessage(), QStringLiteral("m"));
    QVERIFY(capture.records().isEmpty());
}

void TestQmlLogger::contextFillWithoutContext()
{
    LogCapture capture;
    Logger::Context context;
    context.setLine(5);
    // A null pointer is reported and changes nothing, so the line set before survives and the
    // other two fields stay empty.
    context.fill(nullptr);
    QCOMPARE(assertions(capture), QStringList {NullContextAssertion});
    QCOMPARE(context.getLine(), 5);
    QVERIFY(context.getFile().isEmpty());
    QVERIFY(context.getFunction().isEmpty());

    // A context without location (as release builds of Qt give) leaves the record as it is.
    capture.clear();
    const QMessageLogContext empty;
    context.fill(&empty);
    QCOMPARE(context.getLine(), 5);
    QVERIFY(context.getFile().isEmpty());
    QVERIFY(context.getFunction().isEmpty());
    QVERIFY(capture.records().isEmpty());
}

void TestQmlLogger::decode_data()
{
    QTest::addColumn<QString>("text");
    // -1: no level was decoded.
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QStringList>("decodeAssertions");

    const char shortForm[] = R"({"Level":2,"Message":"hi"})";
    // Without the exact marker at the very start, decode() reports an assertion and returns a
    // context with nothing set. The next three rows come close to the marker: moved by one
    // character, in other case, or cut short.
    QTest::newRow("not marked") << QStringLiteral("hello") << -1 << QString() << QByteArray() << 0 << QByteArray()
                                << QStringList {NotMarkedAssertion};
    QTest::newRow("marker not at the start") << QLatin1Char(' ') + marked(shortForm) << -1 << QString() << QByteArray()
                                             << 0 << QByteArray() << QStringList {NotMarkedAssertion};
    QTest::newRow("marker in lower case")
        << Constants::QmlLogMarker.toLower() + QString::fromUtf8(shortForm) << -1 << QString() << QByteArray() << 0
        << QByteArray() << QStringList {NotMarkedAssertion};
    QTest::newRow("nine characters of the marker")
        << Constants::QmlLogMarker.left(9) + QString::fromUtf8(shortForm) << -1 << QString() << QByteArray() << 0
        << QByteArray() << QStringList {NotMarkedAssertion};
    // Once the marker is there, unreadable JSON is not reported by decode(). The result is an
    // empty context, and the unset level shows only when it is read. The two rows after this one,
    // with no JSON and with an array in place of an object, end the same way.
    QTest::newRow("invalid JSON") << marked("{Level: 2") << -1 << QString() << QByteArray() << 0 << QByteArray()
                                  << QStringList();
    QTest::newRow("marker alone") << marked("") << -1 << QString() << QByteArray() << 0 << QByteArray()
                                  << QStringList();
    QTest::newRow("JSON array") << marked(R"([2,"hi"])") << -1 << QString() << QByteArray() << 0 << QByteArray()
                                << QStringList();
    QTest::newRow("short form") << marked(shortForm) << 2 << QStringLiteral("hi") << QByteArray() << 0 << QByteArray()
                                << QStringList();
    QTest::newRow("full form") << marked(
        R"({"File":"qrc:/qml/Main.qml","Function":"onClicked","Level":3,"Line":42,"Message":"full"})")
                               << 3 << QStringLiteral("full") << QByteArray("qrc:/qml/Main.qml") << 42
                               << QByteArray("onClicked") << QStringList();
    // Fields are found by key, so the alphabetical order that encode() writes is not required for
    // reading. Level 0 also shows that a zero is not taken for a missing value.
    QTest::newRow("keys in another order")
        << marked(R"({"Message":"m","Line":8,"Level":0,"Function":"g","File":"qrc:/c.qml"})") << 0
        << QStringLiteral("m") << QByteArray("qrc:/c.qml") << 8 << QByteArray("g") << QStringList();
    QTest::newRow("indented JSON") << marked("{\n    \"Level\": 5,\n    \"Message\": \"x\"\n}\n") << 5
                                   << QStringLiteral("x") << QByteArray() << 0 << QByteArray() << QStringList();
    // A missing level does not spoil the rest: message, line and function are still taken over,
    // and decode() itself logs nothing.
    QTest::newRow("level missing") << marked(R"({"Function":"g","Line":9,"Message":"m"})") << -1 << QStringLiteral("m")
                                   << QByteArray() << 9 << QByteArray("g") << QStringList();
    // 6 is the number of EUndefined itself. The values 9 and -1 in the next rows lie outside the
    // enumeration and end in the same single assertion, with the message still decoded.
    QTest::newRow("level 6") << marked(R"({"Level":6,"Message":"six"})") << -1 << QStringLiteral("six") << QByteArray()
                             << 0 << QByteArray() << QStringList {LevelSetUndefinedAssertion};
    QTest::newRow("level above the enumeration")
        << marked(R"({"Level":9,"Message":"nine"})") << -1 << QStringLiteral("nine") << QByteArray() << 0
        << QByteArray() << QStringList {LevelSetUndefinedAssertion};
    QTest::newRow("negative level") << marked(R"({"Level":-1,"Message":"neg"})") << -1 << QStringLiteral("neg")
                                    << QByteArray() << 0 << QByteArray() << QStringList {LevelSetUndefinedAssertion};
    // The file is held as Latin-1 bytes: ü arrives as the two UTF-8 bytes c3 bc and is stored as
    // the single byte fc. The literals are split before "ber" because b and e are hex digits and
    // would otherwise be read as part of the escape.
    QTest::newRow("file stored as Latin-1") << marked("{\"File\":\"qrc:/\xc3\xbc"
                                                      "ber.qml\",\"Level\":1,\"Message\":\"m\"}")
                                            << 1 << QStringLiteral("m")
                                            << QByteArray("qrc:/\xfc"
                                                          "ber.qml")
                                            << 0 << QByteArray() << QStringList();
}

void TestQmlLogger::decode()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(QString, message);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, function);
    QFETCH(QStringList, decodeAssertions);

    LogCapture capture;
    const Logger::Context context = Logger::decode(text);
    QCOMPARE(assertions(capture), decodeAssertions);
    // Together with the line above this shows that nothing but the expected assertions was logged,
    // by any logger.
    QCOMPARE(capture.records().size(), decodeAssertions.size());

    QCOMPARE(context.getMessage(), message);
    QCOMPARE(context.getFile(), file);
    QCOMPARE(context.getLine(), line);
    QCOMPARE(context.getFunction(), function);

    // The level is read last and with an empty capture, because getLevel() may write an assertion
    // of its own that would otherwise mix with those of decode().
    capture.clear();
    if (level < 0) {
        QCOMPARE(context.getLevel(), Logger::EInfo);
        QCOMPARE(assertions(capture), QStringList {LevelUnsetAssertion});
    } else {
        QCOMPARE(int(context.getLevel()), level);
        QVERIFY(capture.records().isEmpty());
    }
}

void TestQmlLogger::roundTrip_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("umlauts") << QStringLiteral("Grüße aus Köln");
    QTest::newRow("cyrillic") << QStringLiteral("Привет, мир");
    QTest::newRow("cjk") << QStringLiteral("通话已结束");
    // This character takes two UTF-16 units in a QString, D83D and DCDE, which must come back as a
    // pair.
    QTest::newRow("outside the BMP") << QStringLiteral("call \U0001F4DE ended");
    // These characters have to be escaped inside a JSON string; a record put together without
    // escaping would not parse.
    QTest::newRow("JSON specials") << QStringLiteral("quote \" backslash \\ newline \n tab \t end");
    // Only the marker at the start of the whole text counts. One inside the message is plain
    // content and must not be decoded a second time.
    QTest::newRow("looks like a record") << Constants::QmlLogMarker + QStringLiteral(R"({"Level":5})");
    QTest::newRow("empty") << QString();
}

void TestQmlLogger::roundTrip()
{
    QFETCH(QString, message);

    Logger logger;
    LogCapture capture;

    const Logger::Context shortForm = Logger::decode(logger.encode(Logger::EWarning, message));
    QCOMPARE(shortForm.getMessage(), message);
    QCOMPARE(shortForm.getLevel(), Logger::EWarning);
    // The short form has no place to give, so these fields keep their defaults rather than some
    // made-up location.
    QVERIFY(shortForm.getFile().isEmpty());
    QCOMPARE(shortForm.getLine(), 0);
    QVERIFY(shortForm.getFunction().isEmpty());

    const QString full
        = logger.encode(Logger::ETrace, message, QStringLiteral("qrc:/qml/Chat.qml"), 321, QStringLiteral("send"));
    const Logger::Context fullForm = Logger::decode(full);
    QCOMPARE(fullForm.getMessage(), message);
    QCOMPARE(fullForm.getLevel(), Logger::ETrace);
    QCOMPARE(fullForm.getFile(), QByteArray("qrc:/qml/Chat.qml"));
    QCOMPARE(fullForm.getLine(), 321);
    QCOMPARE(fullForm.getFunction(), QByteArray("send"));
    // Covers both round trips above, including the getLevel() calls, which would have reported an
    // unset level.
    QVERIFY(capture.records().isEmpty());

    // And unchanged through the log record.
    QVERIFY(Logger::logEncodedMessage(full, nullptr));
    const QList<Record> written = recordsOf(capture, QStringLiteral("QtLogger"));
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().message, message);
}

void TestQmlLogger::logEncodedMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("expectedAssertions");

    const QString contextFile = QString::fromLatin1(ContextFile);
    const QString contextFunction = QString::fromLatin1(ContextFunction);
    Logger logger;

    // For rows that are handled, the columns after the flag describe the record as written, after
    // gaps in the place were filled from the Qt context. The short form carries no place, so all
    // three parts come from there.
    QTest::newRow("short form") << logger.encode(Logger::EInfo, QStringLiteral("hi")) << true << 2
                                << QStringLiteral("hi") << contextFile << ContextLine << contextFunction
                                << QStringList();
    QTest::newRow("full form") << marked(
        R"({"File":"qrc:/qml/Main.qml","Function":"onClicked","Level":3,"Line":42,"Message":"full"})")
                               << true << 3 << QStringLiteral("full") << QStringLiteral("qrc:/qml/Main.qml") << 42
                               << QStringLiteral("onClicked") << QStringList();
    QTest::newRow("line 0 and file empty from the context")
        << marked(R"({"File":"","Function":"onPressed","Level":1,"Line":0,"Message":"m"})") << true << 1
        << QStringLiteral("m") << contextFile << ContextLine << QStringLiteral("onPressed") << QStringList();
    // File and function come from the context while the line stays 42, so the written place can
    // combine two sources.
    QTest::newRow("line 42 kept") << marked(R"({"File":"","Function":"","Level":4,"Line":42,"Message":"m"})") << true
                                  << 4 << QStringLiteral("m") << contextFile << 42 << contextFunction << QStringList();
    // The level is read only when the record is written. It is unset then, so the message goes out
    // as info, 2, after one assertion.
    QTest::newRow("level missing") << marked(R"({"Function":"g","Line":9,"Message":"m"})") << true << 2
                                   << QStringLiteral("m") << contextFile << 9 << QStringLiteral("g")
                                   << QStringList {LevelUnsetAssertion};
    // The lowest and, in the next row, the highest valid level, which must pass without an
    // assertion.
    QTest::newRow("level 0") << logger.encode(Logger::ETrace, QStringLiteral("t")) << true << 0 << QStringLiteral("t")
                             << contextFile << ContextLine << contextFunction << QStringList();
    QTest::newRow("level 5") << logger.encode(Logger::EFatal, QStringLiteral("f")) << true << 5 << QStringLiteral("f")
                             << contextFile << ContextLine << contextFunction << QStringList();
    // Two assertions for one bad level: the first when decode() sets it, the second when it is
    // read for writing. The message is still logged, as info.
    QTest::newRow("level 6") << marked(R"({"Level":6,"Message":"six"})") << true << 2 << QStringLiteral("six")
                             << contextFile << ContextLine << contextFunction
                             << QStringList {LevelSetUndefinedAssertion, LevelUnsetAssertion};
    // The marker alone decides whether a text is handled. With broken JSON an empty message is
    // still logged, at info level and with the place from the context.
    QTest::newRow("invalid JSON") << marked("{\"Level\":3,") << true << 2 << QString() << contextFile << ContextLine
                                  << contextFunction << QStringList {LevelUnsetAssertion};
    // Texts without the full marker are refused without an assertion, while decode() reports them.
    // Ordinary Qt messages take this way, so it must stay silent. The values after false are
    // placeholders that the test does not compare.
    QTest::newRow("nine characters of the marker")
        << Constants::QmlLogMarker.left(9) + QStringLiteral(R"({"Level":3,"Message":"m"})") << false << -1 << QString()
        << QString() << 0 << QString() << QStringList();
    QTest::newRow("marker not at the start")
        << QLatin1Char('x') + logger.encode(Logger::EInfo, QStringLiteral("m")) << false << -1 << QString() << QString()
        << 0 << QString() << QStringList();
    QTest::newRow("plain text") << QStringLiteral("qml: hello") << false << -1 << QString() << QString() << 0
                                << QString() << QStringList();
    QTest::newRow("empty text") << QString() << false << -1 << QString() << QString() << 0 << QString()
                                << QStringList();
}

void TestQmlLogger::logEncodedMessage()
{
    QFETCH(QString, text);
    QFETCH(bool, handled);
    QFETCH(int, level);
    QFETCH(QString, message);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, function);
    QFETCH(QStringList, expectedAssertions);

    LogCapture capture;
    const QMessageLogContext context(ContextFile, ContextLine, ContextFunction, "qml");
    QCOMPARE(Logger::logEncodedMessage(text, &context), handled);

    if (!handled) {
        // A refused text must leave no trace in the log, as it is still up to the caller to write
        // it.
        QVERIFY(capture.records().isEmpty());
        return;
    }
    QCOMPARE(assertions(capture), expectedAssertions);
    const QList<Record> written = recordsOf(capture, QStringLiteral("QtLogger"));
    QCOMPARE(written.size(), 1);
    // One forwarded record plus the expected assertions, and nothing from any other logger.
    QCOMPARE(capture.records().size(), expectedAssertions.size() + 1);
    // The record comes after the assertions that decided its level.
    QCOMPARE(capture.records().last().logger, QStringLiteral("QtLogger"));

    const Record& record = written.first();
    // The numbers of Logger::Level are also the levels of the written record, so no conversion is
    // expected: EWarning is 3 in both.
    QCOMPARE(record.level, level);
    QCOMPARE(record.message, message);
    QCOMPARE(record.file, file);
    QCOMPARE(record.line, line);
    QCOMPARE(record.function, function);
}

void TestQmlLogger::logEncodedMessageWithoutContext()
{
    Logger logger;
    LogCapture capture;
    QVERIFY(Logger::logEncodedMessage(logger.encode(Logger::EDebug, QStringLiteral("bare")), nullptr));

    // Exactly one record means the missing context was not reported. Context::fill() would log an
    // assertion for a null pointer, so it must not be called with one here.
    QCOMPARE(capture.records().size(), 1);
    const Record& record = capture.records().first();
    QCOMPARE(record.logger, QStringLiteral("QtLogger"));
    QCOMPARE(record.level, 1);
    QCOMPARE(record.message, QStringLiteral("bare"));
    QVERIFY(record.file.isEmpty());
    QCOMPARE(record.line, 0);
    QVERIFY(record.function.isEmpty());
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestQmlLogger)
#include "tst_qml_logger.moc"
