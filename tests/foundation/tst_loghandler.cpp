#include "foundation/appsettings.h"
#include "foundation/logrotate.h"
#include "foundation/utils.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {
const QRegularExpression lineFormat(QStringLiteral(
    "^\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (Debug|Info|Warning|Critical|Fatal): "));

// Sends the process's stderr to a file while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};
}

// The installed message handler: line format, filtering, masking, open failure, threads.
class TestLogHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void writesOneLinePerMessage_data();
    void writesOneLinePerMessage();
    void masksUrlPasswords_data();
    void masksUrlPasswords();
    void masksOneUrlPassword_data();
    void masksOneUrlPassword();
    void writesNothingWhileFileCannotOpen();
    void keepsLinesWholeAcrossThreads_data();
    void keepsLinesWholeAcrossThreads();

private:
    void install(quint64 maxSize);
    QStringList lines(int index = 1) const;
    QString m_folder;
    QtMessageHandler m_previous = nullptr;
    bool m_installed = false;
};

void TestLogHandler::initTestCase()
{
    TestSupport::initApplicationFolders();
}

void TestLogHandler::init()
{
    static int n = 0;
    m_folder = Utils::appDataFolder + QStringLiteral("/handler%1").arg(++n);
    QVERIFY(QDir().mkpath(m_folder));
    Utils::settings->remove(QStringLiteral("diag"));
}

void TestLogHandler::install(quint64 maxSize)
{
    _log = new LogRotate(maxSize, m_folder, QStringLiteral("diag"), 2);
    m_previous = qInstallMessageHandler(myMessageOutput);
    m_installed = true;
}

void TestLogHandler::cleanup()
{
    if (m_installed)
        qInstallMessageHandler(m_previous);
    m_installed = false;
    delete _log;
    _log = nullptr;
}

QStringList TestLogHandler::lines(int index) const
{
    const QString text = QString::fromUtf8(
        TestSupport::readFile(m_folder + QStringLiteral("/diag%1.txt").arg(index)));
    QStringList result = text.split(QLatin1Char('\n'));
    if (result.last().isEmpty())
        result.removeLast();
    return result;
}

void TestLogHandler::writesOneLinePerMessage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tail"); // empty: no line at all

    QTest::newRow("debug") << int(QtDebugMsg) << "x"
                           << " Debug: x";
    QTest::newRow("info") << int(QtInfoMsg) << "x"
                          << " Info: x";
    QTest::newRow("warning") << int(QtWarningMsg) << "x"
                             << " Warning: x";
    QTest::newRow("critical") << int(QtCriticalMsg) << "x y"
                              << " Critical: x y";
    QTest::newRow("fatal") << int(QtFatalMsg) << "x"
                           << " Fatal: x";
    QTest::newRow("placeholder kept") << int(QtInfoMsg) << "100%1 %2"
                                      << " Info: 100%1 %2";
    QTest::newRow("unknown type: stamp only") << 42 << "x"
                                              << "";
    QTest::newRow("QMetaProperty::read dropped")
        << int(QtWarningMsg) << "QMetaProperty::read x" << QString();
    QTest::newRow("lower case kept") << int(QtWarningMsg) << "qmetaproperty::read x"
                                     << " Warning: qmetaproperty::read x";
}

void TestLogHandler::writesOneLinePerMessage()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, tail);
    install(102400);
    const QMessageLogContext context("file.cpp", 12, "function", "category");
    myMessageOutput(QtMsgType(type), context, text);

    const QStringList written = lines();
    if (tail.isNull()) {
        QCOMPARE(written, QStringList());
        return;
    }
    QCOMPARE(written.size(), 1);
    const QString line = written.first();
    if (tail.isEmpty()) {
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                     .match(line)
                     .hasMatch(),
                 qPrintable(line));
        return;
    }
    QVERIFY2(lineFormat.match(line).hasMatch(), qPrintable(line));
    QVERIFY2(line.endsWith(tail), qPrintable(line));
    QVERIFY(!line.contains(QLatin1String("file.cpp")) && !line.contains(QLatin1String("function")));
}

void TestLogHandler::masksUrlPasswords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("encoded password") << "ftp://u:s3cr%40t@h/x"
                                      << "ftp://u:xxx@h/x";
    QTest::newRow("raw @ in password") << "get ftp://edi:p@ss%w:rd@127.0.0.1:21/a.txt now"
                                       << "get ftp://edi:xxx@127.0.0.1:21/a.txt now";
    QTest::newRow("two urls") << "https://a:b@c/ and ftp://d:e@f"
                              << "https://a:xxx@c/ and ftp://d:xxx@f";
    QTest::newRow("quoted by QDebug") << "QUrl(\"ftp://u:pw@h:2121/x\")"
                                      << "QUrl(\"ftp://u:xxx@h:2121/x\")";
    QTest::newRow("user only") << "ftp://edi@h/x"
                               << "ftp://edi@h/x";
    QTest::newRow("port, no user") << "http://h:8080/a@b"
                                   << "http://h:8080/a@b";
    QTest::newRow("mail address") << "mail a:b@example.com"
                                  << "mail a:b@example.com";
    QTest::newRow("blank in password") << "Refused ftp://user1:s3 cret@host/x"
                                       << "Refused ftp://user1:xxx@host/x";
    QTest::newRow("blanks, no path") << "at ftp://u:ab cd@h"
                                     << "at ftp://u:xxx@h";
    QTest::newRow("url, then a mail address") << "ftp://u:pw@h/x see x@y.z"
                                              << "ftp://u:xxx@h/x see x@y.z";
    QTest::newRow("pretty rendering")
        << "Error ftp://ro:p%40ss:w%2541rd%2F1\u00e9@127.0.0.1:21/a: x"
        << "Error ftp://ro:xxx@127.0.0.1:21/a: x";
    QTest::newRow("encoded # and ?") << "https://api:a b%23c%3Fd@127.0.0.1/fail500/x - failed"
                                     << "https://api:xxx@127.0.0.1/fail500/x - failed";
}

void TestLogHandler::masksUrlPasswords()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(maskUrlPasswords(text), expected);

    install(102400);
    qWarning().noquote() << text;
    const QStringList written = lines();
    QCOMPARE(written.size(), 1);
    QVERIFY2(written.first().endsWith(QStringLiteral(" Warning: ") + expected),
             qPrintable(written.first()));
}

void TestLogHandler::masksOneUrlPassword_data()
{
    QTest::addColumn<QString>("password");
    for (const char* p : {"ab cd", "a b#c?d", "p@ss:w%41rd/1\xc3\xa9", "p@ss%w:rd/x"})
        QTest::newRow(p) << QString::fromUtf8(p);
}

// A text holding the URL in each rendering, and the password raw and encoded, keeps none of
// them; a later mail address is left alone.
void TestLogHandler::masksOneUrlPassword()
{
    QFETCH(QString, password);
    QUrl url(QStringLiteral("ftp://127.0.0.1:2121/Orders/Shutter_1.xml"));
    url.setUserName(QStringLiteral("ro"));
    url.setPassword(password, QUrl::DecodedMode);
    QUrl shown = url;
    shown.setPassword(QStringLiteral("xxx"));
    const QStringList pieces{url.toString(),
                             url.toString(QUrl::FullyEncoded),
                             QString::fromLatin1(url.toEncoded()),
                             password,
                             url.password(QUrl::FullyEncoded).toLower(),
                             QString::fromLatin1(QUrl::toPercentEncoding(password))};
    const QString text = pieces.join(QStringLiteral(" | ")) + QStringLiteral(" see x@y.z");
    const QString masked = maskUrlPassword(text, url);
    QVERIFY2(!Peers::leaksPassword(masked, password), qPrintable(masked));
    QVERIFY2(masked.startsWith(shown.toString() + QStringLiteral(" | ")), qPrintable(masked));
    QVERIFY(masked.endsWith(QStringLiteral(" see x@y.z")));
    QVERIFY(!Peers::leaksPassword(maskUrlPasswords(text.left(url.toString().size())), password));

    // No password, nothing to mask: an empty pattern must not insert the mask everywhere.
    QCOMPARE(maskUrlPassword(text, QUrl(QStringLiteral("ftp://ro@127.0.0.1/x"))), text);
}

void TestLogHandler::writesNothingWhileFileCannotOpen()
{
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/diag1.txt")));
    install(102400);
    QVERIFY(!_log->isOpen());
    StderrCapture err;
    for (int i = 0; i < 100; ++i)
        qWarning() << "warning" << i;
    QCOMPARE(QString::fromLocal8Bit(err.text()), QString());
    QVERIFY(QFileInfo(m_folder + QStringLiteral("/diag1.txt")).isDir());
}

void TestLogHandler::keepsLinesWholeAcrossThreads_data()
{
    QTest::addColumn<quint64>("maxSize");
    QTest::newRow("one file") << (quint64(1) << 30);
    QTest::newRow("rotating") << quint64(1024);
}

void TestLogHandler::keepsLinesWholeAcrossThreads()
{
    QFETCH(quint64, maxSize);
    install(maxSize);
    const int threads = 4;
    const int perThread = 5000;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([t] {
            for (int i = 0; i < perThread; ++i)
                qInfo("thread %d line %d end", t, i);
        }));
    }
    for (auto& w : workers)
        w->start();
    for (auto& w : workers)
        QVERIFY(w->wait(60000));

    const QRegularExpression whole(lineFormat.pattern()
                                   + QStringLiteral("thread \\d line \\d+ end$"));
    QStringList all = lines(1) + lines(2);
    for (const QString& line : all)
        QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    if (maxSize > 1024)
        QCOMPARE(all.size(), threads * perThread);
}

QTEST_GUILESS_MAIN(TestLogHandler)
#include "tst_loghandler.moc"
