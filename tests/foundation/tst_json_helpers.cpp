#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>

namespace {
// Whether jsonSetValue accepts a value of type T at all (the catch-all is deleted).
template <typename T, typename = void>
struct Writable : std::false_type
{
};
template <typename T>
struct Writable<T,
                std::void_t<decltype(Utils::jsonSetValue(std::declval<QJsonObject&>(), "k",
                                                         std::declval<T>()))>> : std::true_type
{
};

static_assert(Writable<QString>::value && Writable<const char*>::value && Writable<int>::value
                  && Writable<double>::value && Writable<bool>::value,
              "the supported value types must stay writable");
static_assert(!Writable<qint64>::value && !Writable<uint>::value && !Writable<QVariant>::value
                  && !Writable<long>::value,
              "types that would narrow or turn into bool must not compile");

using Writer = std::function<void(QJsonObject&)>;
}
Q_DECLARE_METATYPE(Writer)

class TestJsonHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void setValue_data();
    void setValue();
    void getDouble_data();
    void getDouble();
    void doubleToString_data();
    void doubleToString();
    void joinParts_data();
    void joinParts();
    void fileJsonValue();
    void fileJsonValueFailures();
    void orderJsonValue();
    void orderJsonValueRefusals_data();
    void orderJsonValueRefusals();
    void fileJsonSetValue();
    void unusedHelpers();
};

void TestJsonHelpers::initTestCase()
{
    // The comma-locale run must really have a comma locale, or it proves nothing.
    if (qEnvironmentVariableIsSet("VLO_COMMA_LOCALE"))
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
    TestSupport::initApplicationFolders();
}

void TestJsonHelpers::setValue_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<QJsonValue>("expected");

    // Every row starts from {"k": "old"}: a default value leaves it, anything else replaces it.
    const QJsonValue kept(QStringLiteral("old"));
    const double inf = std::numeric_limits<double>::infinity();
    const QDateTime local(QDate(2024, 7, 1), QTime(12, 0, 0, 5), Qt::LocalTime);
    const QDateTime utc(QDate(2024, 7, 1), QTime(12, 0, 0, 5), Qt::UTC);
#define W(...) Writer([=](QJsonObject& o) { Utils::jsonSetValue(o, "k", __VA_ARGS__); })

    QTest::newRow("blanks") << W(QStringLiteral("   ")) << kept;
    QTest::newRow("untrimmed word") << W(QStringLiteral(" w ")) << QJsonValue("w");
    QTest::newRow("string literal") << W("text") << QJsonValue("text");
    QTest::newRow("125.0") << W(125.0) << QJsonValue("125.00");
    QTest::newRow("-3.5") << W(-3.5) << QJsonValue("-3.50");
    QTest::newRow("0.001") << W(0.001) << QJsonValue("0.00");
    QTest::newRow("0.0") << W(0.0) << kept;
    QTest::newRow("-0.0") << W(-0.0) << kept;
    QTest::newRow("NaN") << W(std::nan("")) << kept;
    QTest::newRow("inf") << W(inf) << kept;
    QTest::newRow("-inf") << W(-inf) << kept;
    QTest::newRow("float") << W(2.5f) << QJsonValue("2.50");
    QTest::newRow("false") << W(false) << kept;
    QTest::newRow("true") << W(true) << QJsonValue(true);
    QTest::newRow("int 0") << W(0) << kept;
    QTest::newRow("int -1") << W(-1) << QJsonValue(-1);
    QTest::newRow("empty list") << W(QStringList()) << kept;
    QTest::newRow("untrimmed list")
        << W(QStringList{" a ", ""}) << QJsonValue(QJsonArray{" a ", ""});
    QTest::newRow("invalid date") << W(QDateTime()) << kept;
    QTest::newRow("local date") << W(local) << QJsonValue("2024-07-01T12:00:00.005");
    QTest::newRow("UTC date") << W(utc) << QJsonValue("2024-07-01T12:00:00.005Z");
    QTest::newRow("empty array") << W(QJsonArray()) << kept;
    QTest::newRow("array") << W(QJsonArray{1}) << QJsonValue(QJsonArray{1});
#undef W
}

void TestJsonHelpers::setValue()
{
    QFETCH(Writer, write);
    QFETCH(QJsonValue, expected);
    QJsonObject obj{{"k", "old"}};
    write(obj);
    QCOMPARE(obj.value(QStringLiteral("k")), expected);
    QCOMPARE(obj.size(), 1);
}

void TestJsonHelpers::getDouble_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("text 12.50") << QJsonValue("12.50") << 12.5;
    QTest::newRow("number 12.5") << QJsonValue(12.5) << 12.5;
    QTest::newRow("blanks around") << QJsonValue(" 12.5 ") << 12.5;
    QTest::newRow("negative text") << QJsonValue("-3.50") << -3.5;
    QTest::newRow("letters") << QJsonValue("abc") << 0.0;
    QTest::newRow("comma") << QJsonValue("12,5") << 0.0;
    QTest::newRow("inf") << QJsonValue("inf") << 0.0;
    QTest::newRow("-inf") << QJsonValue("-inf") << 0.0;
    QTest::newRow("nan") << QJsonValue("nan") << 0.0;
    QTest::newRow("1e999") << QJsonValue("1e999") << 0.0;
    QTest::newRow("hex") << QJsonValue("0x1A") << 0.0;
    QTest::newRow("infinite number") << QJsonValue(std::numeric_limits<double>::infinity()) << 0.0;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0.0;
    QTest::newRow("bool") << QJsonValue(true) << 0.0;
    QTest::newRow("array") << QJsonValue(QJsonArray{1}) << 0.0;
}

void TestJsonHelpers::getDouble()
{
    QFETCH(QJsonValue, value);
    QFETCH(double, expected);
    QCOMPARE(Utils::jsonGetDouble(value), expected);
}

void TestJsonHelpers::doubleToString_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0.004") << 0.004 << QString();
    QTest::newRow("10") << 10.0 << QStringLiteral("10.00");
    QTest::newRow("-0.001") << -0.001 << QStringLiteral("-0.00");
    QTest::newRow("no grouping") << 12345.678 << QStringLiteral("12345.68");
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << QString();
    QTest::newRow("nan") << std::nan("") << QString();
}

void TestJsonHelpers::doubleToString()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Utils::doubleToString(value), expected);
}

void TestJsonHelpers::joinParts_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank parts vanish") << QStringList{" Ann Lee ", "", "   ", "Leeds"}
                                        << QStringLiteral(", ") << QStringLiteral("Ann Lee, Leeds");
    QTest::newRow("all blank") << QStringList{"", "  "} << QStringLiteral(", ") << QString();
    QTest::newRow("line breaks") << QStringList{"a", "b"} << QStringLiteral("\n")
                                 << QStringLiteral("a\nb");
    QTest::newRow("part ending like the separator")
        << QStringList{"a", "b,"} << QStringLiteral(",") << QStringLiteral("a,b,");
}

void TestJsonHelpers::joinParts()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(Utils::joinParts(parts, separator), expected);
}

void TestJsonHelpers::fileJsonValue()
{
    const QJsonObject obj{{"orderID", "A-1"}, {"n", 5}, {"list", QJsonArray{"x"}}};
    const QString text = Utils::appDataFolder + QStringLiteral("/tmp/text.json");
    const QString binary = Utils::appDataFolder + QStringLiteral("/tmp/binary.json");
    QVERIFY(TestSupport::writeFile(text, QJsonDocument(obj).toJson()));
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QVERIFY(TestSupport::writeFile(binary, QJsonDocument(obj).toBinaryData()));
    QT_WARNING_POP

    for (const QString& path : {text, binary}) {
        QCOMPARE(Utils::fileJsonValue(path, QStringLiteral("orderID")), QVariant("A-1"));
        QCOMPARE(Utils::fileJsonValue(path, QStringLiteral("n")).toInt(), 5);
        QCOMPARE(Utils::fileJsonValue(path, QStringLiteral("list")).toStringList(),
                 QStringList{"x"});
        const QVariant missing = Utils::fileJsonValue(path, QStringLiteral("nope"));
        QVERIFY(missing.isNull());
        QCOMPARE(missing.toString(), QString());
    }
}

void TestJsonHelpers::fileJsonValueFailures()
{
    const QString missing = Utils::appDataFolder + QStringLiteral("/tmp/none");
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^Couldn't open order\\. .*none")));
    const QVariant open = Utils::fileJsonValue(missing, QStringLiteral("k"));
    QVERIFY(open.isValid());
    QCOMPARE(open.toString(), QString());

    // Carries the binary tag but is neither binary JSON nor text.
    const QString garbage = Utils::appDataFolder + QStringLiteral("/tmp/garbage");
    QVERIFY(TestSupport::writeFile(garbage, QByteArray("qbjs\x01\x00\x00\x00garbage{", 16)));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral(
                             "^!Invalid file, fileJsonValue\\(\\) loadDoc\\.isNull .*garbage")));
    const QVariant bad = Utils::fileJsonValue(garbage, QStringLiteral("k"));
    QVERIFY(!bad.isValid());
    QCOMPARE(bad.toString(), QString());
}

void TestJsonHelpers::orderJsonValue()
{
    QVERIFY(TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("xfer/A-2"),
                                   R"({"xto":"bob"})"));
    QCOMPARE(Utils::orderJsonValue(QStringLiteral("A-2"), 5, QStringLiteral("xto")).toString(),
             QStringLiteral("bob"));
}

void TestJsonHelpers::orderJsonValueRefusals_data()
{
    QTest::addColumn<QString>("orderID");
    QTest::addColumn<int>("state");
    QTest::newRow("state -1") << QStringLiteral("A-3") << -1;
    QTest::newRow("state 9") << QStringLiteral("A-3") << 9;
    QTest::newRow("climbs out") << QStringLiteral("../st/vlo.ini") << 5;
    QTest::newRow("absolute") << (Utils::ordersFolder + QStringLiteral("xfer/A-3")) << 0;
    QTest::newRow("dot dot") << QStringLiteral("..") << 5;
    QTest::newRow("empty") << QString() << 5;
}

void TestJsonHelpers::orderJsonValueRefusals()
{
    QFETCH(QString, orderID);
    QFETCH(int, state);
    // Files a refused call would read if it went ahead.
    const QByteArray planted(R"({"xto":"planted"})");
    QVERIFY(TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("st/vlo.ini"), planted));
    QVERIFY(TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("xfer/A-3"), planted));
    QVERIFY(TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("A-3"), planted));

    TestSupport::MessageCapture capture;
    const QVariant v = Utils::orderJsonValue(orderID, state, QStringLiteral("xto"));
    QVERIFY(!v.isValid());
    QCOMPARE(capture.messages().size(), 1);
    QVERIFY(capture.messages().first().startsWith(QLatin1String("orderJsonValue: refused")));
}

void TestJsonHelpers::fileJsonSetValue()
{
    const QString path = Utils::appDataFolder + QStringLiteral("/tmp/set.json");
    QVERIFY(TestSupport::writeFile(path, "{\n  \"a\": \"long text that goes\",\n  \"b\": 1\n}\n"));
    QVERIFY(Utils::fileJsonSetValue(path, "a", QStringLiteral(" short ")));
    QCOMPARE(TestSupport::readFile(path), QByteArray(R"({"a":"short","b":1})"));
}

void TestJsonHelpers::unusedHelpers()
{
    QCOMPARE(Utils::jsonGetDouble_s(QJsonValue("1.5x")), QStringLiteral("1.5x"));
    QCOMPARE(Utils::jsonGetDouble_s(QJsonValue(2.0)), QStringLiteral("2.00"));
    QCOMPARE(Utils::jsonGetDouble_s(QJsonValue(QJsonValue::Null)), QStringLiteral("0.00"));

    const QString file = Utils::appDataFolder + QStringLiteral("/tmp/check");
    QVERIFY(TestSupport::writeFile(file, "123456789"));
    QCOMPARE(Utils::checksum(file), quint16(0x906E));
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^checksum: Failed to open ")));
    QCOMPARE(Utils::checksum(file + QStringLiteral("-none")), quint16(0));

    Utils::sortedProductTypes.clear();
    Utils::settings->setValue(QStringLiteral("wspTypes_sl"),
                              QStringLiteral("Shutter,Tier Shutter,Blind"));
    QCOMPARE(Utils::getSortedProductTypes(), (QStringList{"Tier Shutter", "Shutter", "Blind"}));
    QCOMPARE(Utils::productToType(QStringLiteral("full tier shutter")),
             QStringLiteral("Tier Shutter"));
    QCOMPARE(Utils::productToType(QStringLiteral("awning")), QStringLiteral("u"));
}

QTEST_GUILESS_MAIN(TestJsonHelpers)
#include "tst_json_helpers.moc"
