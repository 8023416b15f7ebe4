/*
 * Builds the cloud services object from different sets of deployment values and checks what it
 * then reports and sends. A table varies the cipher key and the credential record; each row gets
 * its own object, and a local mail peer's request log shows whether anything went out. A second
 * test fills in the remaining values and compares them with the parsed configuration. In both, the
 * values go in through m_deployment before the object is constructed, because the outcome is
 * judged on what the constructor made of them.
 */
#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/cloud/cloudtest.h"

#include <QSignalSpy>
#include <QTest>

using CloudTest::Deployment;

// The credential record and the deployment values that the cloud services start from.
class TestCloudConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction_data();
    void construction();
    void values();

private:
    Deployment m_deployment;
    // Handed as a raw pointer to each CloudComms, so it must outlive them; they are locals of the
    // test functions, while this lives as long as the test object.
    std::unique_ptr<VeskOrder> m_order;
};

void TestCloudConfig::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    // A failure here stops the whole run: Qt Test calls no test function once initTestCase() has
    // failed.
    QVERIFY2(CloudTest::peerPort("cloud_config") > 0, "the mail stand-in is not running");
    QVERIFY(CloudTest::trustPeer("cloud_config"));
    // Gives the logs folder a file before construction() calls sendLogs(), which the configured
    // row expects to succeed.
    QVERIFY(TestSupport::writeFile(Utils::appDataFolder + "/logs/diag1.txt", "a log line\n"));
}

void TestCloudConfig::construction_data()
{
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("record"); // hex as the deployment holds it; empty: none
    QTest::addColumn<QString>("message"); // after construction; empty: configured

    const QString notConfigured = CloudComms::notConfiguredText();
    // The same valid record serves the rows with a missing or wrong key, so those rows differ from
    // the configured one in the key alone.
    const QByteArray good = CloudTest::encipher(CloudTest::record);
    QTest::newRow("no deployment file") << false << "" << QByteArray() << notConfigured;
    QTest::newRow("cipher key only")
        << true << CloudTest::cipherKeyText << QByteArray() << notConfigured;
    QTest::newRow("record without cipher key") << true << "" << good << notConfigured;
    // A wrong key is told apart from a missing one: it gives the decrypt failure text, where the
    // row above gives the not-configured text.
    QTest::newRow("wrong key") << true << "12345" << good << "Security file decrypt failure: 3";
    // Successful decryption is not enough. A text with two comma-separated fields leaves the
    // services unconfigured, and so does the next row, which has three fields but an empty first
    // one.
    QTest::newRow("two fields") << true << CloudTest::cipherKeyText
                                << CloudTest::encipher("S3RVER,S3RVER") << notConfigured;
    QTest::newRow("empty key identifier")
        << true << CloudTest::cipherKeyText << CloudTest::encipher(",S3RVER,api:test-key")
        << notConfigured;
    // Fails with 2 where the wrong key fails with 3, so the two numbers must stay distinct.
    QTest::newRow("not hex") << true << CloudTest::cipherKeyText
                             << QByteArray("zz00112233-not-hex!")
                             << "Security file decrypt failure: 2";
    QTest::newRow("configured") << true << CloudTest::cipherKeyText << good << "";
}

void TestCloudConfig::construction()
{
    QFETCH(bool, file);
    QFETCH(QString, key);
    QFETCH(QByteArray, record);
    QFETCH(QString, message);

    QMap<QString, QString> values;
    // With file false the map stays empty, which covers a device that has no deployment values at
    // all.
    if (file) {
        values = Deployment::standard("cloud_config");
        // Both entries are taken out first, so that an empty key or record in a row means the
        // entry is absent, not that the standard value stays in force.
        values.remove("cipherKey");
        values.remove("credentials");
        values.insert("cloud/newsUrl", "http://news.test/");
        if (!key.isEmpty())
            values.insert("cipherKey", key);
        if (!record.isEmpty())
            values.insert("credentials", QString::fromLatin1(record));
    }
    m_deployment.use(values);
    Utils::settings->setValue("regem_s", "shop@example.com");

    TestSupport::MessageCapture messages;
    QStringList shown;
    {
        // The object lives only inside this block, so lines logged by its destructor are captured
        // too before the scan for secrets at the end.
        CloudComms cloud(m_order.get());
        cloud.setNetworkBounds(2000, 2000, 2000);
        connect(&cloud, &CloudComms::asyncResult, this, [&](const QString& t) { shown.append(t); });
        QCOMPARE(cloud.lastMessage(), message);
        QCOMPARE(cloud.configured(), message.isEmpty());
        shown.append(cloud.lastMessage());

        // The peer's log may already hold requests of earlier rows, so the checks below compare
        // against this starting count.
        const int requests = CloudTest::peerLog("cloud_config").size();
        QString to = "a@b.test", from = "c@mail.test", subject = "s", body = "b";
        const bool sent =
            cloud.sendMultiPart(&to, nullptr, &from, &subject, &body, nullptr, nullptr);
        shown.append(cloud.lastMessage());
        const bool logsSent = cloud.sendLogs();
        shown.append(cloud.lastMessage());
        if (message.isEmpty()) {
            QVERIFY2(sent, qPrintable(cloud.lastMessage()));
            QVERIFY(logsSent);
            // One request for the mail and one for the logs.
            QCOMPARE(CloudTest::peerLog("cloud_config").size(), requests + 2);
        } else {
            QVERIFY(!sent);
            QVERIFY(!logsSent);
            QCOMPARE(cloud.lastMessage(), message);
            // Three of the five are the lastMessage() copies appended above: after construction,
            // after the mail and after the logs. The other two must arrive through asyncResult, so
            // a refused call both signals the text and keeps it as the last message.
            QCOMPARE(shown.count(message), 5);
            // Nothing went out.
            QCOMPARE(CloudTest::peerLog("cloud_config").size(), requests);
        }

        // Storage: without a store (or a bucket) configured nothing is sent either.
        QByteArray data;
        // In the configured row mail works but storage does not, so the text changes to the
        // not-configured one. In the other rows the message from construction persists, for
        // example the decrypt failure with 3.
        const QString storageText = message.isEmpty() ? CloudComms::notConfiguredText() : message;
        QCOMPARE(cloud.getCloudData(cloud.connection(), data, "enc"), 302);
        QCOMPARE(cloud.lastMessage(), storageText);
        QVERIFY(!cloud.copyDataToBucket("1,bob,shop@example.com", "123456", "codes"));
        QCOMPARE(cloud.lastMessage(), storageText);
        // An accepted record is enough for a connection to exist, even though the calls above were
        // refused for lack of a store. A non-null connection therefore does not mean that storage
        // is usable.
        QCOMPARE(cloud.connection() != nullptr, message.isEmpty());

        // No page configured: offline is reported, and the action says what it can.
        shown.clear();
        cloud.asyncGetTransfers();
        // The order matters: the offline report comes first, and the action still runs and reports
        // its own text second.
        QCOMPARE(shown, (QStringList{"You are not connected to the Internet", storageText}));
        QVERIFY(messages.contains("checkInternet not configured"));
        shown.append(cloud.lastMessage());
    }
    // No secret, record or mail credential in a log line or a text shown.
    const QStringList secrets{"S3RVER", "test-key",
                              QString::fromLatin1(CloudTest::encipher(CloudTest::record).left(24)),
                              "YXVtTzCqc6Wmq7G9" /* Base64 of the mail credential */};
    // Searches for substrings, so a secret embedded in a longer line also fails the test.
    for (const QString& text : messages.messages() + shown) {
        for (const QString& secret : secrets)
            QVERIFY2(!text.contains(secret), qPrintable(text));
    }
}

void TestCloudConfig::values()
{
    // The mail domain, support address and support sender checked below are not inserted here, so
    // their expected values are those of the standard deployment.
    QMap<QString, QString> v = Deployment::standard("cloud_config");
    v.insert("cloud/endpoint", "s3.localtest:9000");
    v.insert("cloud/accountBucket", "vlo-accounts");
    v.insert("cloud/codesBucket", "vlo-codes");
    v.insert("cloud/connectivityUrl", "http://127.0.0.1:1/");
    v.insert("cloud/newsUrl", "https://news.test/n.html");
    v.insert("cloud/emailCheckKey", "0123456789abcdef0123456789abcdef");
    v.insert("cloud/emailCheckHost", "check.test");
    v.insert("mail/validationKey", "pubkey-1");
    v.insert("mail/noReplySender", "noreply@mail.test");
    v.insert("mail/noticeSender", "accounts@mail.test");
    m_deployment.use(v);
    CloudComms cloud(m_order.get());
    const CloudConfig& c = cloud.config();
    QCOMPARE(c.endpoint, QString("s3.localtest:9000"));
    QCOMPARE(c.accountBucket, QString("vlo-accounts"));
    QCOMPARE(c.codesBucket, QString("vlo-codes"));
    QCOMPARE(c.connectivityUrl, QString("http://127.0.0.1:1/"));
    QCOMPARE(c.newsUrl, QString("https://news.test/n.html"));
    QCOMPARE(c.emailCheckKey, QString("0123456789abcdef0123456789abcdef"));
    QCOMPARE(c.emailCheckHost, QString("check.test"));
    QCOMPARE(c.mailValidationKey, QString("pubkey-1"));
    // The peer's port is known only at run time, so the expected host is put together from it.
    QCOMPARE(c.mailApiHost,
             QStringLiteral("localhost:%1").arg(CloudTest::peerPort("cloud_config")));
    QCOMPARE(c.mailDomain, QString("mail.test"));
    QCOMPARE(c.noReplySender, QString("noreply@mail.test"));
    QCOMPARE(c.noticeSender, QString("accounts@mail.test"));
    QCOMPARE(c.supportAddress, QString("support@vesk.test"));
    QCOMPARE(c.supportSender, QString("logs@mail.test"));
}

QTEST_MAIN(TestCloudConfig)
#include "tst_cloud_config.moc"
