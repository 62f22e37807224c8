// The contact card's fields as the provider configuration chooses them: which, in which order,
// editable or not, their groups and names, and the names again after a language change.
#include "Models/contact_card_fields_model.h"
#include "Models/field_data.h"
#include "support/marking_translator.h"
#include "support/model_tester.h"
#include "vorn/configuration/config.h"
#include "zu/bytes.h"

#include <QCoreApplication>
#include <QtTest>

#include <memory>

using Models::ContactCardFieldsModel;
using Models::FieldData;

namespace {

// Ids in neither list are left out of the XML, so a test can tell a value that is absent from one
// that is explicitly false. For example, trueIds {27} with falseIds {48} writes two value
// elements, and every other id stays unset.
std::unique_ptr<Vorn::Configuration::Config> configWith(const QList<int>& trueIds, const QList<int>& falseIds = {})
{
    QString values;
    for (int id : trueIds)
        values += QStringLiteral("<value id=\"%1\">true</value>").arg(id);
    for (int id : falseIds)
        values += QStringLiteral("<value id=\"%1\">false</value>").arg(id);
    const QByteArray xml = QStringLiteral("<configuration name=\"A\">%1</configuration>").arg(values).toUtf8();
    return std::make_unique<Vorn::Configuration::Config>(
        Zu::Bytes::Copy(xml.constData(), size_t(xml.size())), QString());
}

// "type:editable:group:name" per row.
QStringList rows(const ContactCardFieldsModel& model)
{
    // Each part is read through its role, so a wrong role mapping shows up here as well as a wrong
    // field. A role without data would read as 0, "r" or an empty string, and type 0 is also the
    // display name's number, so the name at the end is what tells such a row apart.
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // The name is filled in last because chained arg() calls replace the lowest marker left in
        // the string; a percent sign with a digit in a name can then no longer be taken for a
        // marker.
        result << QStringLiteral("%1:%2:%3:%4")
                      .arg(index.data(ContactCardFieldsModel::FieldTypeRole).toInt())
                      .arg(index.data(ContactCardFieldsModel::FieldEditableRole).toBool() ? "e" : "r")
                      .arg(index.data(ContactCardFieldsModel::FieldGroupRole).toInt())
                      .arg(index.data(ContactCardFieldsModel::FieldNameRole).toString());
    }
    return result;
}

} // namespace

// Each slot builds its own configuration and model, so the tests share no state and can run alone
// or in another order.
class TestContactCardFieldsModel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this first and then runs the slot of the same name once for each row added
    // here.
    void fieldsFromTheConfiguration_data();
    void fieldsFromTheConfiguration();
    void rolesAndInvalidIndexes();
    void everyFieldHasItsPairAndKey();
    void languageChangeRenamesTheFields();
};

void TestContactCardFieldsModel::fieldsFromTheConfiguration_data()
{
    QTest::addColumn<QList<int>>("trueIds");
    QTest::addColumn<QList<int>>("falseIds");
    QTest::addColumn<QStringList>("expected");

    // Every field except the collaboration room has two ids: one that shows it and, 18 higher, one
    // that makes it editable. Mobile is 27 and 45, web address 40 and 58.
    QTest::newRow("nothing configured") << QList<int>() << QList<int>() << QStringList();
    // The ids are given in falling order, yet the rows come out by field type 0, 3, 11, so the
    // order belongs to the model and not to the configuration.
    QTest::newRow("display name, work phone, e-mail") << QList<int> {
        36, 28, 24} << QList<int>() << QStringList {"0:r:0:Display Name", "3:r:1:Work Phone", "11:r:3:Email Address"};
    // 27 with 45 and 35 with 53 give editable rows. 30 has its partner 48 set to false, and 36 has
    // no 54 at all; both come out read-only, so false and absent count the same.
    QTest::newRow("the provider's pairs: mobile 27, extension 30, IM 35, e-mail 36")
        << QList<int> {27, 30, 35, 36, 45, 53} << QList<int> {48}
        << QStringList {"4:r:1:Work Extension", "5:e:1:Mobile Phone", "11:r:3:Email Address", "12:e:3:IM Address"};
    // 46 is 28 + 18, the editable half of the work phone's pair, given without the half that shows
    // it.
    QTest::newRow("editable without shown shows nothing") << QList<int> {46} << QList<int>() << QStringList();
    // The room has no pair but depends on three ids: 41 and 295 are true and 296 is not. The next
    // two rows each break one part of this, first with 296 true, then without 295.
    QTest::newRow("collaboration room last, read-only") << QList<int> {
        40, 41, 295, 58} << QList<int> {296} << QStringList {"16:e:5:Web Address", "17:r:5:Collaboration Room"};
    QTest::newRow("several shares: no collaboration room")
        << QList<int> {41, 295, 296} << QList<int>() << QStringList();
    QTest::newRow("no web collaboration: no collaboration room") << QList<int> {41} << QList<int>() << QStringList();
    QTest::newRow("address and conference groups")
        << QList<int> {31, 34, 37, 39, 57} << QList<int>()
        << QStringList {"7:r:2:Street Address", "10:r:2:Country", "13:r:4:Dial-in Number", "15:e:4:Security PIN"};
}

void TestContactCardFieldsModel::fieldsFromTheConfiguration()
{
    QFETCH(QList<int>, trueIds);
    QFETCH(QList<int>, falseIds);
    QFETCH(QStringList, expected);

    auto config = configWith(trueIds, falseIds);
    ContactCardFieldsModel model(config.get(), nullptr);
    watchModels({&model});
    QCOMPARE(rows(model), expected);

    // A null configuration is allowed and gives an empty model.
    ContactCardFieldsModel unconfigured(nullptr, nullptr);
    QCOMPARE(unconfigured.rowCount(), 0);
}

void TestContactCardFieldsModel::rolesAndInvalidIndexes()
{
    // 24 and 42 are the two halves of the display name's pair, so the model has exactly one row
    // and row 1 is already past the end.
    auto config = configWith({24, 42});
    ContactCardFieldsModel model(config.get(), nullptr);
    const QHash<int, QByteArray> names = model.roleNames();
    // The numbers are literal so that renumbering a role fails here; a comparison with the
    // enumerators would go on passing.
    QCOMPARE(names.value(360), QByteArray("fieldType"));
    QCOMPARE(names.value(315), QByteArray("fieldGroup"));
    QCOMPARE(names.value(361), QByteArray("fieldName"));
    QCOMPARE(names.value(2), QByteArray("fieldEditable"));
    QCOMPARE(names.value(Qt::DisplayRole), QByteArray("display"));
    QVERIFY(!model.index(0).data(Qt::DisplayRole).isValid());
    // Both invalid indexes go to the model's data() directly, because QModelIndex::data() on an
    // invalid index returns an empty variant without ever calling the model.
    QVERIFY(!model.data(model.index(1), ContactCardFieldsModel::FieldTypeRole).isValid());
    QVERIFY(!model.data(QModelIndex(), ContactCardFieldsModel::FieldTypeRole).isValid());
    QCOMPARE(model.fieldTypes(), QList<int> {FieldData::DisplayNameField});
}

void TestContactCardFieldsModel::everyFieldHasItsPairAndKey()
{
    // The sets drop duplicates, so comparing their sizes with the number of fields at the end
    // proves that no two fields share an id or a key.
    QSet<int> ids;
    QSet<int> keys;
    for (int type = 0; type < FieldData::FieldCount; ++type) {
        QVERIFY(FieldData::propertyKey(type) > 0);
        keys.insert(FieldData::propertyKey(type));
        // The collaboration room is skipped after its key was collected but before the id checks,
        // since it has no pair. That is why the ids are expected to be one fewer than the keys.
        if (type == FieldData::CollabRoomField)
            continue;
        QVERIFY(FieldData::showId(type) >= 24 && FieldData::showId(type) <= 40);
        QCOMPARE(FieldData::editableId(type), FieldData::showId(type) + 18);
        ids.insert(FieldData::showId(type));
    }
    QCOMPARE(ids.size(), FieldData::FieldCount - 1);
    QCOMPARE(keys.size(), FieldData::FieldCount);
    // Types out of range are answered with 0 for the key and -1 for the group. The loop above
    // requires keys greater than 0, so 0 cannot be mistaken for a real one.
    QCOMPARE(FieldData::propertyKey(FieldData::FieldCount), 0);
    QCOMPARE(FieldData::group(-1), -1);
}

void TestContactCardFieldsModel::languageChangeRenamesTheFields()
{
    auto config = configWith({24, 35});
    ContactCardFieldsModel model(config.get(), nullptr);
    watchModels({&model});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    MarkingTranslator translator("QObject");
    QCoreApplication::installTranslator(&translator);
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&model, &languageChange);
    // The translator is gone before the names are compared. They still carry its marks, which
    // shows that the model stores the names at the language change and does not translate them on
    // each read.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(rows(model), (QStringList {"0:r:0:<Display Name>", "12:r:3:<IM Address>"}));
    // One signal covers both rows, from 0 to 1, and names the name role alone, because type, group
    // and editability do not depend on the language.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int> {ContactCardFieldsModel::FieldNameRole});
}

QTEST_MAIN(TestContactCardFieldsModel)
#include "tst_contact_card_fields_model.moc"
