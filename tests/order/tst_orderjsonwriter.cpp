// The order file's text writer against Qt's own JSON writer: texts and their escapes, numbers of
// every kind a free map holds, maps left to Qt, and members written out of order or twice.
#include "foundation/utils.h"
#include "order/orderjsonwriter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// This is the reference for the comparisons. QJsonObject keeps its members sorted by key and the
// compact form adds no white space, so the writer has to match both, byte for byte.
QByteArray qtText(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

QByteArray writtenMap(const QVariantMap& map)
{
    // The calls must be paired: the object is opened, filled and closed before take() hands over
    // the finished text.
    OrderJsonWriter out;
    out.beginObject();
    out.map("m", map);
    out.endObject();
    return out.take();
}

QByteArray qtMap(const QVariantMap& map)
{
    return qtText(QJsonObject{{QStringLiteral("m"), QJsonObject::fromVariantMap(map)}});
}

// Building the text from 16-bit units allows lone surrogates and noncharacters, which cannot all
// be written in a source literal.
QString units(std::initializer_list<ushort> list)
{
    QString s;
    for (const ushort u : list)
        s.append(QChar(u));
    return s;
}

}

// The tests build the same content twice, once with OrderJsonWriter and once with Qt's JSON
// classes, and compare the bytes. No expected text is spelled out, so Qt's output decides how
// escapes, number digits and null look.
class TestOrderJsonWriter : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void numbers_data();
    void numbers();
    void numberSweep();
    void otherValues_data();
    void otherValues();
    void members();
    void outOfOrder();
};

void TestOrderJsonWriter::texts_data()
{
    QTest::addColumn<QString>("text");
    QString ascii;
    // The loop covers 0 to 0x7f, which includes the control characters, the quote, the backslash
    // and DEL, so both the short escapes and the numeric ones are exercised.
    for (ushort u = 0; u < 0x80; ++u)
        ascii.append(QChar(u));
    QTest::newRow("every ASCII character") << ascii;
    QTest::newRow("quotes and backslashes") << QStringLiteral("a\"b\\c\\\"");
    // These sit at the edges of the UTF-8 lengths: U+07FF is the last character of two bytes,
    // U+0800 the first of three and U+FFFF the last of three.
    QTest::newRow("two and three bytes") << QStringLiteral("caf\u00e9 \u20ac5 \u0800\u07ff\uffff");
    QTest::newRow("noncharacters") << units({0xfffe, 0xfdd0, 'x', 0xffff});
    // The two units together are the single character U+1F600, which takes four bytes in UTF-8.
    // Encoding the halves separately would give six bytes of invalid text.
    QTest::newRow("surrogate pair") << units({'a', 0xd83d, 0xde00, 'b'});
    // Nothing follows the high surrogate, so looking for its partner must not read past the end of
    // the text.
    QTest::newRow("high surrogate at the end") << units({'a', 0xd800});
    // Neither 0xd800 nor 0xdbff has a partner, but the last two units form a valid pair. Skipping
    // two units after a lone high surrogate would swallow the start of that pair.
    QTest::newRow("high surrogate before text") << units({0xd800, 'x', 0xdbff, 0xd800, 0xdc00});
    QTest::newRow("low surrogate alone") << units({0xdc00, 'x', 0xdfff});
    QTest::newRow("low surrogates in a row") << units({0xdc00, 0xdc01, 0xd800, 0xdc00});
    // The text's length, not a zero character, has to mark its end.
    QTest::newRow("nul inside") << units({'a', 0, 'b'});
    // A control character without a short escape becomes six bytes, so 5000 of them grow to 30000.
    // That puts the output well beyond the input's own length.
    QTest::newRow("long") << QString(5000, QChar(0x1f));
}

void TestOrderJsonWriter::texts()
{
    QFETCH(QString, text);
    OrderJsonWriter out;
    out.beginObject();
    out.text("t", text);
    // The list form goes through a different call, and its null string must come out as an empty
    // text, as it does in Qt's array.
    out.set("u", QStringList{text, QString()});
    out.endObject();
    const QJsonObject expected{{QStringLiteral("t"), text},
                               {QStringLiteral("u"), QJsonArray{text, QString()}}};
    QCOMPARE(out.take(), qtText(expected));
    // As a free map's key and value.
    QCOMPARE(writtenMap({{text, text}}), qtMap({{text, text}}));
}

void TestOrderJsonWriter::numbers_data()
{
    QTest::addColumn<QVariant>("value");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The values include both zeros, decimals that binary cannot hold exactly, and neighbours of
    // 1e12, 2^53, 2^63 and 2^64, where a shortcut through integers could lose digits or overflow.
    // The last three are not finite; JSON has no form for them and Qt writes null.
    for (const double d : {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           2.0,
                           6.25,
                           0.1,
                           1e-7,
                           1e-5,
                           0.0001,
                           100.5,
                           0.001,
                           -0.001,
                           0.0015,
                           0.999,
                           0.3,
                           2.675,
                           999999999999.5,
                           1e12 - 0.25,
                           1e12 + 0.5,
                           -0.05,
                           1.1,
                           4.35,
                           1.005,
                           123456789.125,
                           1e15,
                           1e17,
                           9007199254740992.0,
                           9007199254740994.0,
                           12345678901234567.0,
                           9223372036854775808.0,
                           18446744073709549568.0,
                           18446744073709551616.0,
                           -18446744073709551616.0,
                           1e20,
                           1e21,
                           1e300,
                           5e-324,
                           std::numeric_limits<double>::max(),
                           nan,
                           inf,
                           -inf})
        QTest::addRow("double %.17g", d) << QVariant(d);
    QTest::newRow("int") << QVariant(-5);
    QTest::newRow("int min") << QVariant(std::numeric_limits<int>::min());
    QTest::newRow("uint") << QVariant(4000000000u);
    // 2^53 + 1 is the first whole number that a double cannot hold; a detour through double would
    // turn ...993 into ...992. The row requires the writer to treat it exactly as Qt does.
    QTest::newRow("long long past 2^53") << QVariant(qlonglong(9007199254740993LL));
    QTest::newRow("long long max") << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("long long min") << QVariant(std::numeric_limits<qlonglong>::min());
    // Widened to double, 0.1f is 0.10000000149011612 and not 0.1, so the digits depend on
    // converting before printing.
    QTest::newRow("float") << QVariant(0.1f);
    QTest::newRow("float infinity") << QVariant(std::numeric_limits<float>::infinity());
}

void TestOrderJsonWriter::numbers()
{
    QFETCH(QVariant, value);
    QCOMPARE(writtenMap({{QStringLiteral("k"), value}}), qtMap({{QStringLiteral("k"), value}}));
}

void TestOrderJsonWriter::numberSweep()
{
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    QVariantMap map;
    for (int i = 0; i < 4000; ++i) {
        const quint64 bits = random.generate64();
        double any;
        // Copying the raw bits reaches any double, including the tiniest, the non-finite and those
        // with extreme exponents. memcpy is the defined way to reinterpret the bits.
        std::memcpy(&any, &bits, sizeof(any));
        // This gives 0 to 99999 times a power of two from -70 to 69, so both long fractions and
        // large whole values turn up.
        const double scaled = std::ldexp(double(random.bounded(100000)), random.bounded(140) - 70);
        const double whole =
            std::round(random.generateDouble() * std::pow(10.0, random.bounded(22)));
        // Shifting by 0 to 63 bits spreads the integers over all lengths. Unshifted random values
        // would nearly all have 18 or 19 digits.
        const qlonglong integer = qlonglong(random.generate64()) >> random.bounded(64);
        const QString key = QString::number(i);
        map.insert(key + QLatin1Char('a'), any);
        map.insert(key + QLatin1Char('b'), -scaled);
        map.insert(key + QLatin1Char('c'), whole);
        map.insert(key + QLatin1Char('d'), integer);
        map.insert(key + QLatin1Char('e'), float(scaled));
        // Prices and rates: a few decimals, of every size.
        const double places = std::pow(10.0, random.bounded(4));
        // With digits at 100000 and places at 100, a random 0.12345678 becomes 12345.678, is
        // rounded to 12346 and ends as 123.46.
        const double digits = std::pow(10.0, random.bounded(16));
        const double money = std::round(random.generateDouble() * digits) / places;
        map.insert(key + QLatin1Char('f'), money);
        // Dividing by seven usually leaves a fraction that does not end, the opposite of the short
        // decimals above.
        map.insert(key + QLatin1Char('g'), -money / 7);
    }
    // All 28000 values are compared in one go, which also tests the key order and the commas of a
    // large map.
    QCOMPARE(writtenMap(map), qtMap(map));
}

void TestOrderJsonWriter::otherValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("false") << QVariant(false);
    QTest::newRow("unset") << QVariant();
    QTest::newRow("null text") << QVariant(QString());
    // This variant has a type but no value, unlike the unset one above, which has neither.
    QTest::newRow("null int") << QVariant(QVariant::Int);
    // 2^64 - 1 does not fit a signed 64-bit integer, so it cannot take the same path as the other
    // whole numbers.
    QTest::newRow("unsigned long long") << QVariant(std::numeric_limits<qulonglong>::max());
    QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("a"), QVariantList{}});
    QTest::newRow("text list") << QVariant(QStringList{QStringLiteral("a"), QString()});
    QTest::newRow("map") << QVariant(
        QVariantMap{{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2.5}});
    // The length is passed explicitly, and 0xff is never valid in UTF-8, so the bytes cannot
    // simply be copied out as text.
    QTest::newRow("bytes") << QVariant(QByteArray("ab\xff\x01", 4));
    QTest::newRow("date") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123), Qt::UTC));
}

void TestOrderJsonWriter::otherValues()
{
    QFETCH(QVariant, value);
    // The second key sorts before "k", so whatever kind of value is written, its neighbour must
    // stay intact and in the right place.
    const QVariantMap map{{QStringLiteral("k"), value}, {QStringLiteral("a"), QStringLiteral("x")}};
    QCOMPARE(writtenMap(map), qtMap(map));
}

// Each kind as Utils::jsonSetValue stores it in an object.
void TestOrderJsonWriter::members()
{
    const QString padded = QStringLiteral(" w ");
    const QString blank = QStringLiteral(" \t");
    // The offset of 3600 seconds puts the time one hour ahead of UTC, so it differs from both a
    // UTC time and one without a zone.
    const QDateTime when(QDate(2024, 3, 6), QTime(9, 15), Qt::OffsetFromUTC, 3600);
    const QStringList list{QStringLiteral(" a "), QString()};
    OrderJsonWriter out;
    out.beginObject();
    // The members are written in key order here, which leaves sorting to the next test.
    out.set("amount", 12.345);
    out.set("blank", blank);
    out.set("chars", "x\xc3\xa9 ");
    // Empty, false, zero and invalid values are included because the writer must keep, drop or
    // convert the same ones as jsonSetValue() does.
    out.set("empty", QStringList());
    out.set("flag", true);
    out.set("infinite", std::numeric_limits<double>::infinity());
    out.set("invalid", QDateTime());
    out.set("list", list);
    out.set("none", false);
    out.set("number", -7);
    out.set("padded", padded);
    out.set("single", 2.5f);
    out.set("tiny", 0.001);
    out.set("when", when);
    out.set("zero", 0);
    out.set("zeroAmount", 0.0);
    out.endObject();

    QJsonObject json;
    // These calls mirror the ones above with the same keys and values. A member added to one side
    // has to be added to the other.
    Utils::jsonSetValue(json, "amount", 12.345);
    Utils::jsonSetValue(json, "blank", blank);
    Utils::jsonSetValue(json, "chars", "x\xc3\xa9 ");
    Utils::jsonSetValue(json, "empty", QStringList());
    Utils::jsonSetValue(json, "flag", true);
    Utils::jsonSetValue(json, "infinite", std::numeric_limits<double>::infinity());
    Utils::jsonSetValue(json, "invalid", QDateTime());
    Utils::jsonSetValue(json, "list", list);
    Utils::jsonSetValue(json, "none", false);
    Utils::jsonSetValue(json, "number", -7);
    Utils::jsonSetValue(json, "padded", padded);
    Utils::jsonSetValue(json, "single", 2.5f);
    Utils::jsonSetValue(json, "tiny", 0.001);
    Utils::jsonSetValue(json, "when", when);
    Utils::jsonSetValue(json, "zero", 0);
    Utils::jsonSetValue(json, "zeroAmount", 0.0);
    QCOMPARE(out.take(), qtText(json));
}

void TestOrderJsonWriter::outOfOrder()
{
    OrderJsonWriter out;
    out.beginObject();
    // "b" comes before "a" and is set again after the array. A QJsonObject sorts its keys and lets
    // the last value win, so the result is {"a":[{"x":2,"y":3}],"b":2}.
    out.set("b", 1);
    out.beginArray("a");
    out.beginObject();
    // The inner object repeats the pattern, which shows that sorting and replacing work at each of
    // the two levels without mixing up their members.
    out.set("y", 1);
    out.set("x", 2);
    out.set("y", 3);
    out.endObject();
    out.endArray();
    out.set("b", 2);
    out.endObject();
    QJsonObject json;
    json.insert(QStringLiteral("b"), 1);
    QJsonObject inner;
    inner.insert(QStringLiteral("y"), 1);
    inner.insert(QStringLiteral("x"), 2);
    inner.insert(QStringLiteral("y"), 3);
    json.insert(QStringLiteral("a"), QJsonArray{inner});
    json.insert(QStringLiteral("b"), 2);
    QCOMPARE(out.take(), qtText(json));
}

// The guiless main creates a QCoreApplication, which is enough as the tests touch no windows or
// fonts.
QTEST_GUILESS_MAIN(TestOrderJsonWriter)
#include "tst_orderjsonwriter.moc"
