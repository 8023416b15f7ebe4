#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QTest>

#include <clocale>

class TestEvalStr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void evaluate_data();
    void evaluate();
};

void TestEvalStr::initTestCase()
{
    // The comma-locale run must really have a comma locale, or it proves nothing.
    if (qEnvironmentVariableIsSet("VLO_COMMA_LOCALE"))
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
}

void TestEvalStr::evaluate_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    const auto good = [](const char* name, const QString& expr, double value) {
        QTest::newRow(name) << expr << true << value;
    };
    const auto bad = [](const char* name, const QString& expr) {
        QTest::newRow(name) << expr << false << 0.0;
    };

    good("decimal", "12.5", 12.5);
    good("x", "2x3", 6);
    good("star", "2*3", 6);
    good("blanks", "2 * 3", 6);
    good("upper-case X stops", "2X3", 2);
    good("minus left to right", "100-10-5", 85);
    good("8-2-1", "8-2-1", 5);
    good("mixed level", "10-2+3", 11);
    good("divide left to right", "8/4/2", 1);
    good("8/2*2", "8/2*2", 8);
    good("precedence", "1+2*3", 7);
    good("nested", "((2))", 2);
    good("group first", "(2+3)*2", 10);
    good("group last", "2*(3+4)", 14);
    good("negative group", "(1-2)", -1);
    good("negative group added", "3+(1-2)", 2);
    good("negative group times", "(1-2)*3", -3);
    good("leading sign", "-5", -5);
    good("plus sign", "+5", 5);
    good("sign after operator", "5*-2", -10);
    good("sign before group", "-(2)", -2);
    good("exact groups", "(1/3)*3", 1);
    good("exponent with sign", "1e-3", 0.001);
    good("upper-case exponent", "1E3", 1000);
    good("bare e", "1e", 1);
    good("blank between digits", "1 2", 12);
    good("trailing letters", "12abc", 12);
    good("trailing currency", QStringLiteral("12\u00a3"), 12);
    good("stray closing", "3)", 3);
    good("hex is no number", "0X1A", 0);
    good("leading point", ".5*2", 1);
    good("trailing point", "5.*2", 10);
    good("tab stays", "2\t+3", 2);

    bad("empty", "");
    bad("only blanks", "   ");
    bad("lone plus", "+");
    bad("dangling operator", "2+");
    bad("leading currency", QStringLiteral("\u00a312"));
    bad("letters", "abc");
    bad("lone point", ".");
    bad("double sign", "--5");
    bad("unclosed", "2*(3+4");
    bad("lone open", "(");
    bad("digit before group", "2(3)");
    bad("digit after group", "(2)3");
    bad("group after group", "(2)(3)");
    bad("divide by zero", "1/0");
    bad("zero by zero", "0/0");
    bad("intermediate infinity", "1/(1/0)");
    bad("overflowing product", "1e200*1e200");
    bad("out of range", "1e999");
    bad("inf", "inf");
    bad("nan", "nan");
    bad("10000 open", QString(10000, QLatin1Char('(')));
    const auto ones = [](int n) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts.append(QStringLiteral("1"));
        return parts.join(QLatin1Char('+'));
    };
    good("256 characters", ones(128) + QLatin1Char('0'), 137);
    bad("257 characters", ones(129));
    // The limit counts the text as typed, blanks included.
    bad("257 with blanks", QStringLiteral("2") + QString(256, QLatin1Char(' ')));
    good("64 levels", QString(64, QLatin1Char('(')) + "2" + QString(64, QLatin1Char(')')), 2);
    bad("65 levels", QString(65, QLatin1Char('(')) + "2" + QString(65, QLatin1Char(')')));
}

void TestEvalStr::evaluate()
{
    QFETCH(QString, expr);
    QFETCH(bool, ok);
    QFETCH(double, value);
    TestSupport::MessageCapture capture;
    bool result = !ok;
    const double v = Utils::evalStr(expr, result);
    QCOMPARE(result, ok);
    QCOMPARE(v, value);
    QVERIFY(capture.messages().isEmpty());
}

QTEST_GUILESS_MAIN(TestEvalStr)
#include "tst_evalstr.moc"
