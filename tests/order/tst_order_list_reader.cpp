// The saved-order lists read order files without building their items: the fields they get
// must be exactly those of the full parse, for every fixture and for odd but valid layouts, and
// a refresh must see a file that changed even when its size did not.
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/orderlistreader.h"
#include "order/saveditem.h"
#include "order/savedorders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Holds OrderListReader::fromBytes to the result of Utils::readOrderBytes with the top-level
// `items` removed, comparing both the document and the refusal text. Input comes from fixture
// files and from generators that nest: order() shuffles members built by items(), value() and
// scalar(), with blank() between tokens. The layouts rows also fix whether the reader's fast path
// must be taken. The last test drives SavedOrders instead, rewriting one file on disk between
// refreshes.
QJsonDocument fullWithoutItems(const QByteArray& data, QString* refusal)
{
    QJsonDocument doc = Utils::readOrderBytes(data, refusal);
    if (!doc.isObject())
        return doc;
    QJsonObject object = doc.object();
    object.remove(QStringLiteral("items"));
    return QJsonDocument(object);
}

// Blanks a parser must take between any two tokens.
QByteArray blank(QRandomGenerator& random)
{
    static const char* const blanks[] = {"", " ", "\n", "\t", "\r\n  ", " \t "};
    return blanks[random.bounded(6)];
}

// Picks among text, number and literal forms, including brackets, commas and quotes inside strings
// that a scan for the end of a value must not count. The escapes stay clear of surrogate pairs:
// the surrogate row shows that one sends the reader to the full parse, and the plain row must stay
// on the fast path.
QByteArray scalar(QRandomGenerator& random)
{
    static const char* const values[] = {"\"plain\"",
                                         "\"esc \\\" \\\\ \\/ \\b \\f \\n \\r \\t end\"",
                                         "\"\\u00e9t\\u00E9 \\u20ac \\u0041\"",
                                         "\"raw \xc3\xa9 \xc2\xa3 \xe2\x82\xac \xf0\x9f\x98\x80\"",
                                         "\"brackets ] } [ { , : inside\"",
                                         "\"\"",
                                         "0",
                                         "-0",
                                         "12",
                                         "-3.25",
                                         "1.5e3",
                                         "2E-2",
                                         "0.125e+1",
                                         "true",
                                         "false",
                                         "null"};
    return values[random.bounded(16)];
}

// Recursion ends because from depth 5 on only scalars are made. The starting depth therefore sets
// the possible nesting: value(random, 2) can stack containers at depths 2, 3 and 4, while
// value(random, 4) gives one level at most.
QByteArray value(QRandomGenerator& random, int depth)
{
    // 0 and 1 give a scalar, 2 an object and 3 an array, so about half the values up to depth 4
    // are containers.
    const int kind = depth > 4 ? 0 : random.bounded(4);
    if (kind < 2)
        return scalar(random);
    const bool object = kind == 2;
    QByteArray out = object ? "{" : "[";
    const int n = random.bounded(4);
    for (int i = 0; i < n; ++i) {
        if (i)
            out += blank(random) + ',';
        out += blank(random);
        if (object)
            out += "\"k" + QByteArray::number(i) + "\"" + blank(random) + ':' + blank(random);
        out += value(random, depth + 1);
    }
    return out + blank(random) + (object ? "}" : "]");
}

// An order whose list members stand in any order around the items, with blanks and escapes.
// `items` is the items value; `extra` one more member, or empty.
QByteArray order(QRandomGenerator& random, const QByteArray& items, const QByteArray& extra)
{
    QList<QByteArray> members{"\"orderID\":\"240305-1AB-" + QByteArray::number(random.bounded(100))
                                  + "\"",
                              "\"custAddr\":" + scalar(random),
                              "\"custPhone\":\"01234 567\"",
                              "\"custEmail\":\"a\\u0040b.example\"",
                              "\"apmnt\":\"2024-03-05T10:30:00\"",
                              "\"confirm\":" + QByteArray(random.bounded(2) ? "true" : "false"),
                              "\"props\":{\"pif\":true,\"list\":" + value(random, 2) + "}",
                              "\"note\":" + value(random, 1),
                              "\"items\":" + items};
    if (!extra.isEmpty())
        members.append(extra);
    // Fisher-Yates shuffle: each member from the last down swaps with one at or before it, so
    // `items` may stand first, last or between, and an `extra` may land on either side of it.
    for (int i = members.size() - 1; i > 0; --i)
        members.swapItemsAt(i, random.bounded(i + 1));
    QByteArray out = blank(random) + "{";
    for (int i = 0; i < members.size(); ++i) {
        const QByteArray member = members.at(i);
        // The first colon ends the key, as no key here contains one. In
        // `"apmnt":"2024-03-05T10:30:00"` that is index 7, and the colons of the time stay in the
        // value.
        const int colon = member.indexOf(':');
        out += (i ? "," : "") + blank(random) + member.left(colon) + blank(random) + ':'
            + blank(random) + member.mid(colon + 1);
    }
    return out + blank(random) + "}" + blank(random);
}

// Gives none to five items; with none the array still gets a random blank, as in `[ ]`. Starting
// `data` at depth 3 and `options` at 4 keeps the nesting shallow, well apart from the deep row's
// seventy arrays.
QByteArray items(QRandomGenerator& random)
{
    QByteArray out = "[";
    const int n = random.bounded(6);
    for (int i = 0; i < n; ++i) {
        out += (i ? "," : "") + blank(random) + "{\"room\":" + scalar(random)
            + ",\"width\":" + QByteArray::number(600 + i) + ",\"data\":" + value(random, 3)
            + ",\"options\":[" + value(random, 4) + "]}";
    }
    return out + blank(random) + "]";
}

}

class TestOrderListReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
        QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
        Utils::init();
    }

    void fixtures()
    {
        const QString root = qEnvironmentVariable("VLO_FIXTURES");
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray data = file.readAll();
            QString fastRefusal;
            QString fullRefusal;
            const QJsonDocument fast = OrderListReader::fromBytes(data, &fastRefusal);
            QCOMPARE(fast, fullWithoutItems(data, &fullRefusal));
            QCOMPARE(fastRefusal, fullRefusal);
            ++files;
        }
        // With no files under the root, the loop would compare nothing and still pass.
        QVERIFY(files > 0);
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("variant");
        // `fast` is what fromBytes must report through its third argument: true for a layout it
        // reads itself, false for one it hands to the full parse.
        QTest::addColumn<bool>("fast");

        QTest::newRow("plain") << "plain" << true;
        QTest::newRow("no items") << "none" << true;
        QTest::newRow("empty items") << "empty" << true;
        QTest::newRow("items an object") << "object" << true;
        QTest::newRow("items a text") << "text" << true;
        QTest::newRow("as many items as allowed") << "most" << true;
        // Left to the full parse, which must then give the same.
        QTest::newRow("items twice") << "twice" << false;
        QTest::newRow("escaped key") << "escaped key" << false;
        QTest::newRow("surrogate escape") << "surrogate" << false;
        QTest::newRow("broken item") << "broken" << false;
        QTest::newRow("items nested too deep") << "deep" << false;
        QTest::newRow("binary JSON") << "binary" << false;
        QTest::newRow("one item too many") << "too many" << false;
    }

    void layouts()
    {
        QFETCH(QString, variant);
        QFETCH(bool, fast);

        // A seed from the variant name gives each row its own repeatable sequence, whichever other
        // rows run.
        QRandomGenerator random(0x5eed + uint(qHash(variant)));
        for (int n = 0; n < 100; ++n) {
            QByteArray data;
            if (variant == QLatin1String("plain"))
                data = order(random, items(random), {});
            else if (variant == QLatin1String("none"))
                data = order(random, "[]", {}).replace("\"items\"", "\"other\"");
            else if (variant == QLatin1String("most") || variant == QLatin1String("too many")) {
                // `most` makes exactly maxOrderItems elements and `too many` one more. The
                // elements hold brackets of their own, so counting every opening bracket instead
                // of the array's own elements would reach the limit early.
                const int count = Utils::maxOrderItems + (variant == QLatin1String("most") ? 0 : 1);
                QByteArray list = "[{\"a\":[1]}";
                for (int i = 1; i < count; ++i)
                    list += i % 2 ? ",{\"b\":{}}" : ",[2]";
                data = order(random, list + "]", {});
            } else if (variant == QLatin1String("empty"))
                data = order(random, "[ ]", {});
            else if (variant == QLatin1String("object"))
                data = order(random, value(random, 1).prepend("{\"a\":").append("}"), {});
            else if (variant == QLatin1String("text"))
                data = order(random, "\"items\"", {});
            else if (variant == QLatin1String("twice"))
                data = order(random, items(random), "\"items\":" + items(random));
            else if (variant == QLatin1String("escaped key"))
                data = order(random, items(random), "\"it\\u0065ms\":[1]");
            else if (variant == QLatin1String("surrogate"))
                data = order(random, "[\"\\ud83d\\ude00\"]", {});
            else if (variant == QLatin1String("broken"))
                data = order(random, "[{\"a\":1,}]", {});
            else if (variant == QLatin1String("deep"))
                data = order(random, QByteArray(70, '[') + QByteArray(70, ']'), {});
            else if (variant == QLatin1String("binary")) {
                QT_WARNING_PUSH
                QT_WARNING_DISABLE_DEPRECATED
                data = QJsonDocument::fromJson(order(random, items(random), {})).toBinaryData();
                QT_WARNING_POP
            }
            QString fastRefusal;
            QString fullRefusal;
            bool tookFast = false;
            const QJsonDocument read = OrderListReader::fromBytes(data, &fastRefusal, &tookFast);
            const QJsonDocument full = fullWithoutItems(data, &fullRefusal);
            // Equality of QJsonDocument goes by content, so the shuffled member order plays no
            // part; on a mismatch the generated order is printed.
            QVERIFY2(read == full, data.constData());
            QCOMPARE(fastRefusal, fullRefusal);
            // Results alone cannot tell the paths apart: a reader that always fell back to the
            // full parse would pass the comparisons above.
            QVERIFY2(tookFast == fast, data.constData());
        }
    }

    // A refresh reads a file again when it changed, even to the same size.
    void changedFileSameSize()
    {
        // Removes the folder itself with its contents, so Utils::init has to run again before a
        // file can be written there, and the row counts below see this test's file alone.
        QDir(Utils::ordersFolder).removeRecursively();
        Utils::init();
        QQmlEngine engine;
        SavedOrders lists;
        lists.createModels(engine, qobject_cast<QGuiApplication*>(qApp));
        const QString path = Utils::ordersFolder + QStringLiteral("240305-1AB-1");
        // Both names passed have five letters, which keeps the file size equal. The time is set
        // only after the first close, since flushing the text would move it again, and ReadWrite
        // reopens the file without truncating it.
        auto write = [&](const char* name, const QDateTime& when) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("{\"orderID\":\"240305-1AB-1\",\"custAddr\":\"") + name
                    + "\",\"items\":[]}");
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        };
        const QDateTime when = QDateTime::currentDateTime().addSecs(-60);
        write("Alpha", when);
        lists.getInProgress();
        QCOMPARE(lists.inProgressModel()->at(0)->custAddr(), QStringLiteral("Alpha"));
        lists.getInProgress();
        QCOMPARE(lists.inProgressModel()->at(0)->custAddr(), QStringLiteral("Alpha"));
        // Same size, same modification time: only the change time tells, which is kept to the
        // millisecond.
        QTest::qSleep(5);
        write("Bravo", when);
        lists.getInProgress();
        QCOMPARE(lists.inProgressModel()->count(), 1);
        QCOMPARE(lists.inProgressModel()->at(0)->custAddr(), QStringLiteral("Bravo"));
        QVERIFY(QFile::remove(path));
        // A kept entry must not outlive its file.
        lists.getInProgress();
        QCOMPARE(lists.inProgressModel()->count(), 0);
    }
};

// changedFileSameSize casts qApp to QGuiApplication, which QTEST_MAIN creates when the test is
// built with Qt's GUI module.
QTEST_MAIN(TestOrderListReader)
#include "tst_order_list_reader.moc"
