#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/cloud/cloudtest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using CloudTest::Deployment;

class TestMailHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void makeValidUser_data();
    void makeValidUser();
    void sendLogs_data();
    void sendLogs();

private:
    QStringList spooled() const;
    Deployment m_deployment;
    std::unique_ptr<VeskOrder> m_order;
};

void TestMailHelpers::initTestCase()
{
    TestSupport::initApplicationFolders();
    // CloudComms gets this order as a raw pointer, so the test object owns it and keeps it alive
    // across all rows.
    m_order = std::make_unique<VeskOrder>();
    QVERIFY2(CloudTest::peerPort("mail_helpers") > 0, "the mail stand-in is not running");
    QVERIFY(CloudTest::trustPeer("mail_helpers"));
}

QStringList TestMailHelpers::spooled() const
{
    QStringList names = QDir(CloudTest::peerDir("mail_helpers") + QStringLiteral("/spool"))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Spool folders are compared as numbers because a text sort would put "10" before "9", and
    // sendLogs takes last() as the newest message.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return names;
}

void TestMailHelpers::makeValidUser_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("user");
    // The two blanks between the words give one dash, and the brackets vanish without leaving one.
    QTest::newRow("blanks and brackets") << "A&B  Blinds (UK)"
                                         << "A&B-Blinds-UK";
    QTest::newRow("apostrophe and dots") << "O'Neil.. Shutters"
                                         << "ONeil.-Shutters";
    QTest::newRow("only blanks and dashes") << "  - -- -  "
                                            << "";
    // A pair of dashes shrinks to one but the result is not shrunk again: in "a---b" the first two
    // become one and the third stays, giving "a--b".
    QTest::newRow("three dashes become two") << "a---b"
                                             << "a--b";
    QTest::newRow("letters from 128 up kept, symbols not") << "Müller €Blinds 5½"
                                                           << "Müller-Blinds-5½";
    // Dots and dashes are cut from both ends, while underscores count as part of the name.
    QTest::newRow("edges trimmed") << ".-_Shop_-."
                                   << "_Shop_";
}

void TestMailHelpers::makeValidUser()
{
    QFETCH(QString, name);
    QFETCH(QString, user);
    // The leading :: is needed because this test method has the same name as the free function and
    // would hide it.
    QCOMPARE(::makeValidUser(name), user);
}

void TestMailHelpers::sendLogs_data()
{
    QTest::addColumn<bool>("diag1");
    QTest::addColumn<bool>("diag2");
    QTest::addColumn<bool>("support"); // support address and sender configured
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("attachments");

    // The second log alone is not enough: without diag1.txt nothing is sent, even though diag2.txt
    // exists.
    QTest::newRow("no diag1, diag2 present")
        << false << true << true << false << "No logs to send" << QStringList();
    QTest::newRow("one log") << true << false << true << true << "" << QStringList{"diag1.txt"};
    QTest::newRow("two logs") << true << true << true << true << ""
                              << QStringList{"diag1.txt", "diag2.txt"};
    QTest::newRow("no support address")
        << true << false << false << false
        << "The online services are not configured on this device." << QStringList();
}

void TestMailHelpers::sendLogs()
{
    QFETCH(bool, diag1);
    QFETCH(bool, diag2);
    QFETCH(bool, support);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QStringList, attachments);

    QMap<QString, QString> values = Deployment::standard("mail_helpers");
    // Dropping this one key is what makes the service count as not configured; the rest of the
    // standard deployment stays.
    if (!support)
        values.remove(QStringLiteral("mail/supportAddress"));
    m_deployment.use(values);
    const QString logs = Utils::appDataFolder + QStringLiteral("/logs/");
    // Files left by an earlier row would change the attachment list, so both go before this row's
    // own are written.
    QFile::remove(logs + "diag1.txt");
    QFile::remove(logs + "diag2.txt");
    if (diag1)
        QVERIFY(TestSupport::writeFile(logs + "diag1.txt", "first log\n"));
    if (diag2)
        QVERIFY(TestSupport::writeFile(logs + "diag2.txt", "second log\n"));
    // The slash is deliberate: the subject and text checked below must show it as an underscore,
    // "A_B Blinds".
    Utils::settings->setValue(QStringLiteral("bus_s"), QStringLiteral("A/B Blinds"));
    Utils::settings->setValue(QStringLiteral("emailconf_s"), QStringLiteral("office@ab.test"));

    CloudComms cloud(m_order.get());
    QSignalSpy results(&cloud, &CloudComms::asyncResult);
    const int requests = CloudTest::peerLog("mail_helpers").size();
    const int before = spooled().size();
    QCOMPARE(cloud.sendLogs(), ok);
    QCOMPARE(cloud.lastMessage(), message);
    if (!ok) {
        QCOMPARE(CloudTest::peerLog("mail_helpers").size(), requests);
        // "No logs to send" is for the settings screen alone.
        QCOMPARE(results.count(), diag1 ? 1 : 0);
        return;
    }
    QCOMPARE(results.count(), 0);
    QCOMPARE(spooled().size(), before + 1);
    const QJsonObject mail =
        QJsonDocument::fromJson(TestSupport::readFile(CloudTest::peerDir("mail_helpers") + "/spool/"
                                                      + spooled().last() + "/message.json"))
            .object();
    QStringList names;
    QStringList sent;
    QMap<QString, QString> fields;
    // Each field is a pair of name and value. Attachments share one field name, so a map would
    // keep just the last of them; their names go into a list that also preserves their order.
    for (const QJsonValue& v : mail.value("fields").toArray()) {
        const QJsonArray pair = v.toArray();
        names.append(pair.at(0).toString());
        if (pair.at(0).toString() == QLatin1String("attachment"))
            sent.append(pair.at(1).toObject().value("name").toString());
        else
            fields.insert(pair.at(0).toString(), pair.at(1).toString());
    }
    // Absence is checked on the list of names, since looking up a missing key in the map would
    // give the same empty text as an empty field.
    QVERIFY(!names.contains("cc"));
    QVERIFY(!names.contains("h:Reply-To"));
    QCOMPARE(fields.value("to"), QString("support@vesk.test"));
    QCOMPARE(fields.value("from"), QString("logs@mail.test"));
    QCOMPARE(fields.value("subject"), QString("Logs from: A_B Blinds"));
    QCOMPARE(fields.value("text"), QString("Logs from: A_B Blinds emailconf_s=office@ab.test"));
    QCOMPARE(sent, attachments);
}

QTEST_MAIN(TestMailHelpers)
#include "tst_mail_helpers.moc"
