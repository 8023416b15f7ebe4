#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/cloud/cloudtest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using CloudTest::Deployment;

// Messages posted to the mail stand-in, read back from its spool.
class TestMailSend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formFields_data();
    void formFields();
    void answers_data();
    void answers();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void endedWait();

private:
    QStringList spooled() const;
    QJsonObject lastSpooled() const;
    std::unique_ptr<CloudComms> make();

    Deployment m_deployment;
    QSslConfiguration m_original;
    std::unique_ptr<VeskOrder> m_order;
    QString m_attachment;
    QByteArray m_attachmentBytes;
};

void TestMailSend::initTestCase()
{
    TestSupport::initApplicationFolders();
    m_order = std::make_unique<VeskOrder>();
    QVERIFY2(CloudTest::peerPort("mail_send") > 0, "the mail stand-in is not running");
    m_original = QSslConfiguration::defaultConfiguration();
    QVERIFY(CloudTest::trustPeer("mail_send"));
    m_attachment = Utils::appDataFolder + QStringLiteral("/tmp/Shutter_7.xml");
    // The CR LF pair, the entity and the two-byte UTF-8 letter would show up any text conversion
    // on the way. The length given here is the 44 that the formFields rows expect as attachment
    // size, so the two must change together.
    m_attachmentBytes =
        QByteArray("<?xml version=\"1.0\"?>\r\n<a b=\"1&amp;2\">\xc3\xa9</a>\0end", 44);
    QVERIFY(TestSupport::writeFile(m_attachment, m_attachmentBytes));
}

void TestMailSend::init()
{
    // Qt Test runs init before every data row, so a row that installs another credential record
    // does not affect the next one.
    m_deployment.use(Deployment::standard("mail_send"));
    // refusedBeforeSending stores its own service address under this key; left in place, it would
    // redirect later posts.
    Utils::settings->remove(QStringLiteral("vlourl"));
}

void TestMailSend::cleanup()
{
    // Runs after every row, failed ones included. It clears modes that may not be used up, such as
    // the ten drops or the stall.
    QVERIFY(CloudTest::setMailMode("mail_send", QStringLiteral("ok"), 0));
}

QStringList TestMailSend::spooled() const
{
    QStringList names = QDir(CloudTest::peerDir("mail_send") + QStringLiteral("/spool"))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric order makes last() the newest message; as text, "10" would come before "9".
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return names;
}

QJsonObject TestMailSend::lastSpooled() const
{
    const QStringList names = spooled();
    // last() on an empty list is not allowed, so an empty spool gives an empty object and the
    // field checks fail in the normal way.
    if (names.isEmpty())
        return {};
    return QJsonDocument::fromJson(TestSupport::readFile(CloudTest::peerDir("mail_send") + "/spool/"
                                                         + names.last() + "/message.json"))
        .object();
}

std::unique_ptr<CloudComms> TestMailSend::make()
{
    auto cloud = std::make_unique<CloudComms>(m_order.get());
    // Tight bounds let the "stalled" row finish quickly, yet they must leave room for the
    // "accepted after a delay" row to succeed.
    cloud->setNetworkBounds(2000, 2000, 2000);
    return cloud;
}

void TestMailSend::formFields_data()
{
    // Three states are needed here, which a plain QString cannot tell apart: no cc at all, an
    // empty cc and a filled one.
    QTest::addColumn<QVariant>("cc"); // invalid: no pointer
    QTest::addColumn<QString>("replyTo");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("attachments");
    // Expected fields in order; attachments as "attachment=<name>:<size>".
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("plainText"); // the text part when the body is HTML

    // The text part derived from this has its tags removed, a line break between the two
    // paragraphs and the entity decoded: "Order Q1", then "& more".
    const QString doc = QStringLiteral("<!DOCTYPE HTML><html><body><p>Order <b>Q1</b></p>"
                                       "<p>&amp; more</p></body></html>");
    QTest::newRow("all fields, html body, attachment")
        << QVariant(QStringLiteral("office@shop.test")) << "reply@shop.test"
        << "Order Q1 für Ann" << doc << QStringList{m_attachment + ";Shutter_7.xml"}
        << QStringList{"to",         "cc",   "subject", "from",
                       "h:Reply-To", "html", "text",    "attachment=Shutter_7.xml:44"}
        << "Order Q1\n& more";
    // QVariant(QString()) is valid although its text is empty, so a pointer is passed and an empty
    // cc field is sent. An empty reply-to leaves its field out.
    QTest::newRow("empty cc is a part, empty reply-to none")
        << QVariant(QString()) << ""
        << "s"
        << "plain" << QStringList() << QStringList{"to", "cc", "subject", "from", "text"} << "";
    // A doctype anywhere in the body, in either case, makes it HTML. The derived text loses the
    // tag and the doubled blank around it: "see here".
    QTest::newRow("no cc, doctype inside the text")
        << QVariant() << ""
        << "s"
        << "see <!doctype html> here" << QStringList()
        << QStringList{"to", "subject", "from", "html", "text"} << "see here";
    // An attachment entry is "path;name". Without a name the part has an empty one, a third piece
    // is ignored, and a file that cannot be read still yields a part, of size 0, without failing
    // the post.
    QTest::newRow("entry without name, third field, unreadable file")
        << QVariant() << ""
        << "s"
        << "b"
        << QStringList{m_attachment, m_attachment + ";a.xml;ignored",
                       Utils::appDataFolder + "/tmp/missing.txt;missing.txt"}
        << QStringList{"to",
                       "subject",
                       "from",
                       "text",
                       "attachment=:44",
                       "attachment=a.xml:44",
                       "attachment=missing.txt:0"}
        << "";
    // Quotes, backslashes and line breaks are removed from an attachment name, so it becomes
    // abc.xml. In header fields each CR or LF turns into a blank, so the "Bcc:" text stays inside
    // the value and no extra field appears in the list.
    QTest::newRow("quoted multi-line attachment name and header fields")
        << QVariant(QStringLiteral("x@y.z\r\nBcc: all@y.z")) << "r@s.t\nX: 1"
        << "Hi\r\nBcc: evil@x.y"
        << "b" << QStringList{m_attachment + ";a\"b\\\r\nc.xml"}
        << QStringList{"to", "cc", "subject", "from", "h:Reply-To", "text", "attachment=abc.xml:44"}
        << "";
}

void TestMailSend::formFields()
{
    QFETCH(QVariant, cc);
    QFETCH(QString, replyTo);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QStringList, attachments);
    QFETCH(QStringList, fields);
    QFETCH(QString, plainText);

    auto cloud = make();
    QString to = QStringLiteral("desk@supplier.test");
    QString from = QStringLiteral("Shop <orders@mail.test>");
    QString ccText = cc.toString();
    QSignalSpy results(cloud.get(), &CloudComms::asyncResult);
    const int before = spooled().size();
    // The parameters are pointers so that null can mean "not given"; an invalid cc becomes null
    // here, an empty one does not.
    QVERIFY2(cloud->sendMultiPart(&to, &replyTo, &from, &subject, &body, &attachments,
                                  cc.isValid() ? &ccText : nullptr),
             qPrintable(cloud->lastMessage()));
    // asyncResult is reserved for failures: a successful post must not emit it.
    QCOMPARE(results.count(), 0);
    QCOMPARE(spooled().size(), before + 1);

    const QJsonObject message = lastSpooled();
    QCOMPARE(message.value("auth").toString(), QString("auth ok"));
    QStringList names;
    QMap<QString, QString> values;
    int attachmentIndex = 0;
    const QString folder = CloudTest::peerDir("mail_send") + "/spool/" + spooled().last();
    for (const QJsonValue& v : message.value("fields").toArray()) {
        const QJsonArray pair = v.toArray();
        const QString name = pair.at(0).toString();
        if (name == QLatin1String("attachment")) {
            const QJsonObject a = pair.at(1).toObject();
            // Name and size are folded into one string, so a single comparison of lists checks the
            // presence, order and size of all parts.
            names.append(QStringLiteral("attachment=%1:%2")
                             .arg(a.value("name").toString())
                             .arg(a.value("size").toInt()));
            // The stored files are numbered from 1 in the order of the attachments, hence the
            // increment before use. Empty attachments take a number too.
            const QByteArray bytes = TestSupport::readFile(
                folder + QStringLiteral("/attachment%1.bin").arg(++attachmentIndex));
            QCOMPARE(QString::fromLatin1(
                         QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
                     a.value("sha256").toString());
            // The part for the unreadable file has size 0 and nothing to compare with; all others
            // carry the same test file.
            if (a.value("size").toInt() > 0)
                QCOMPARE(bytes, m_attachmentBytes);
            continue;
        }
        names.append(name);
        values.insert(name, pair.at(1).toString());
    }
    QCOMPARE(names, fields);
    QCOMPARE(values.value("to"), to);
    // Line breaks in header fields arrive as blanks.
    QCOMPARE(values.value("subject"), QString(subject).replace('\r', ' ').replace('\n', ' '));
    // When no cc was sent, both sides are empty and this passes; whether the field exists was
    // settled by the comparison of names.
    QCOMPARE(values.value("cc"), ccText.replace('\r', ' ').replace('\n', ' '));
    QCOMPARE(values.value("h:Reply-To"), replyTo.replace('\r', ' ').replace('\n', ' '));
    if (fields.contains("html")) {
        // An HTML body travels unchanged beside its derived text. The file is compared as bytes to
        // prove that it was sent as UTF-8.
        QCOMPARE(values.value("html"), body);
        QCOMPARE(TestSupport::readFile(folder + "/body.html"), body.toUtf8());
        QCOMPARE(values.value("text"), plainText);
    } else {
        QCOMPARE(values.value("text"), body);
    }
}

void TestMailSend::answers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("ok");
    // An empty text here means that any message will do, as long as there is one.
    QTest::addColumn<QString>("message"); // "*": the last message as it was
    QTest::addColumn<bool>("spooled");
    QTest::addColumn<int>("count"); // posts answered so: the network layer resends a dropped one

    QTest::newRow("queued") << "ok" << true << "*" << true << 1;
    QTest::newRow("accepted after a delay") << "delay=300" << true << "*" << true << 1;
    // A positive status is not enough: an answer without the expected word counts as a failure,
    // and its raw body becomes the message.
    QTest::newRow("answer without Queued")
        << "noqueue" << false << "{\"message\": \"Thank you.\"}" << false << 1;
    QTest::newRow("empty answer")
        << "empty" << false << "The message service returned an empty answer; nothing was sent."
        << false << 1;
    QTest::newRow("server error") << "status=500" << false << "" << false << 1;
    QTest::newRow("stalled") << "stall" << false << "The message service did not answer in time."
                             << false << 1;
    QTest::newRow("dropped") << "drop" << false << "" << false << 10;
}

void TestMailSend::answers()
{
    QFETCH(QString, mode);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(bool, spooled);
    QFETCH(int, count);

    QVERIFY(CloudTest::setMailMode("mail_send", mode, count));
    auto cloud = make();
    QString to = "a@b.test", from = "c@mail.test", subject = "s", body = "b";
    QStringList attachments;
    QSignalSpy results(cloud.get(), &CloudComms::asyncResult);
    // The fetched bool named spooled hides the method, so the method is called through this.
    const int before = this->spooled().size();
    const QString previous = cloud->lastMessage();
    QCOMPARE(cloud->sendMultiPart(&to, nullptr, &from, &subject, &body, &attachments, nullptr), ok);
    QCOMPARE(this->spooled().size(), before + (spooled ? 1 : 0));
    if (ok) {
        // Success leaves the last message untouched, so callers cannot read it as a confirmation.
        QCOMPARE(cloud->lastMessage(), previous);
        QCOMPARE(results.count(), 0);
        return;
    }
    QVERIFY(!cloud->lastMessage().isEmpty());
    if (!message.isEmpty())
        QCOMPARE(cloud->lastMessage(), message);
    // A failure is reported exactly once, and the signal carries the same text as lastMessage.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toString(), cloud->lastMessage());
}

void TestMailSend::refusedBeforeSending_data()
{
    QTest::addColumn<QString>("vlourl");
    QTest::addColumn<bool>("trustCa");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("message"); // empty: any text
    const QString good = QStringLiteral("https://localhost:%1/v3/mail.test/messages")
                             .arg(CloudTest::peerPort("mail_send"));

    // The address differs from the good one in its scheme alone, so the refusal must come from the
    // https check.
    QTest::newRow("plain http address")
        << QString(good).replace("https:", "http:") << true << CloudTest::record
        << "The message service address is not a secure (https) address.";
    QTest::newRow("unknown host") << "https://no-such-host.invalid/v3/mail.test/messages" << true
                                  << CloudTest::record << "No internet connection?";
    QTest::newRow("untrusted certificate") << good << false << CloudTest::record << "";
    QTest::newRow("wrong credential")
        << good << true << QByteArray("S3RVER,S3RVER,api:other") << "";
    QTest::newRow("another domain")
        << QString(good).replace("mail.test", "other.test") << true << CloudTest::record << "";
    // The third part of the record holds the mail credential. Here it is empty, and the message is
    // the one for a device without configuration.
    QTest::newRow("no mail credential") << good << true << QByteArray("S3RVER,S3RVER,")
                                        << "The online services are not configured on this device.";
}

void TestMailSend::refusedBeforeSending()
{
    QFETCH(QString, vlourl);
    QFETCH(bool, trustCa);
    QFETCH(QByteArray, record);
    QFETCH(QString, message);

    // Replaces the deployment that init has just installed, as the row may need another credential
    // record.
    m_deployment.use(Deployment::standard("mail_send", record));
    Utils::settings->setValue(QStringLiteral("vlourl"), vlourl);
    if (!trustCa)
        QSslConfiguration::setDefaultConfiguration(m_original);
    auto cloud = make();
    QString to = "a@b.test", from = "c@mail.test", subject = "s", body = "b";
    QSignalSpy results(cloud.get(), &CloudComms::asyncResult);
    const int before = spooled().size();
    const bool sent = cloud->sendMultiPart(&to, nullptr, &from, &subject, &body, nullptr, nullptr);
    // Trust is restored before the first check on the result: a failing check returns at once and
    // would leave later tests without it.
    QVERIFY(CloudTest::trustPeer("mail_send"));
    QVERIFY(!sent);
    QCOMPARE(spooled().size(), before);
    QVERIFY(!cloud->lastMessage().isEmpty());
    if (!message.isEmpty())
        QCOMPARE(cloud->lastMessage(), message);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toString(), cloud->lastMessage());
    // The credential never appears in what is shown.
    QVERIFY(!cloud->lastMessage().contains("test-key"));
}

void TestMailSend::endedWait()
{
    // Closing the window ends every nested loop; the post then counts as failed.
    QVERIFY(CloudTest::setMailMode("mail_send", QStringLiteral("stall")));
    auto cloud = make();
    // Far longer than the 300 ms until the exit, so that the exit and not a network bound ends the
    // wait.
    cloud->setNetworkBounds(30000, 30000, 30000);
    // Starts as true so that the check below also fails if the lambda never ran.
    bool sent = true;
    // The post has to start from inside exec, because exit affects loops that are already running.
    // Capturing by reference works since exec returns only after this lambda has finished.
    QTimer::singleShot(0, cloud.get(), [&] {
        // Armed before the post, which blocks in its own loop and would otherwise delay the timer
        // until it is over.
        QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
        QString to = "a@b.test", from = "c@mail.test", subject = "s", body = "b";
        sent = cloud->sendMultiPart(&to, nullptr, &from, &subject, &body, nullptr, nullptr);
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!sent);
    QVERIFY(!cloud->lastMessage().isEmpty());
}

QTEST_MAIN(TestMailSend)
#include "tst_mail_send.moc"
