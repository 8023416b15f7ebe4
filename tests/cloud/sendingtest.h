#pragma once

#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/cloud/storagetest.h"
#include "tests/foundation/peerhelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <algorithm>

// The data root of the sending tests: two staff members of shop@example.com, order files in
// the order folders and objects in the s3 peer's account bucket.
namespace SendingTest {

const QString account = QStringLiteral("shop@example.com");

// The steps and the fetch, reachable from the tests.
class Cloud : public CloudComms
{
public:
    using CloudComms::CloudComms;
    using CloudComms::getTransfers;
    QList<int> pending() { return m_queue.pending(); }
};

inline void useStaff(const QStringList& records)
{
    Utils::iniSettings->remove(QStringLiteral("staff"));
    for (int i = 0; i < records.size(); ++i)
        Utils::iniSettings->setValue(QStringLiteral("staff/%1").arg(i + 1), records.at(i));
}

inline void resetSettings(const QString& user = QStringLiteral("Admin"))
{
    Utils::settings->setValue(QStringLiteral("regem_s"), account);
    Utils::settings->setValue(QStringLiteral("userID_s"), user);
    for (const char* key : {"postcheck", "cld_b", "saveins3_b", "ordersemail", "emailconf_s",
                            "attachXml_b", "attachVlo_b", "ediEnabled", "vloUpload"})
        Utils::settings->remove(QLatin1String(key));
    useStaff({QStringLiteral("Admin:Administrator::"), QStringLiteral("fitter:Fitter Two::")});
}

// Empties every order folder and the backups.
inline void clearOrders()
{
    QDir root(Utils::ordersFolder);
    for (const QString& name : root.entryList(QDir::Files | QDir::Hidden))
        root.remove(name);
    for (const QString& sub : Utils::orderState2Folder) {
        if (sub.isEmpty())
            continue;
        QDir dir(Utils::ordersFolder + sub);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(name);
    }
    QDir backups(Utils::ordersFolder + QStringLiteral("b/"));
    for (const QString& name : backups.entryList(QDir::Files))
        backups.remove(name);
}

// The supplier's EDI record: FTP to the local server as "edi", the password enciphered.
inline void writeEdi(const QString& enabled, const QString& remote)
{
    QSettings edi(Utils::cfgFolder + QStringLiteral("/edi.cfg"), QSettings::IniFormat);
    edi.clear();
    edi.setValue(QStringLiteral("ediEnabled"), enabled);
    edi.setValue(QStringLiteral("ediRemote"), remote);
    edi.setValue(QStringLiteral("ediAddress"), QStringLiteral("127.0.0.1"));
    edi.setValue(QStringLiteral("ediScheme"), QStringLiteral("ftp"));
    edi.setValue(QStringLiteral("ediUserName"), QStringLiteral("edi"));
    SimpleCrypt crypt(CloudTest::cipherKey);
    crypt.setIntegrity(SimpleCrypt::Sha1Check);
    edi.setValue(
        QStringLiteral("ediUserPass"),
        QString::fromLatin1(crypt.encryptToByteArray(Peers::ftpPassword.toUtf8()).toBase64()));
}

// The deployment of a posting run: the store, the mail stand-in and the connectivity page.
inline QMap<QString, QString> postingDeployment(const S3Peer& peer, const QString& mailFixture,
                                                const QString& pagesFixture)
{
    QMap<QString, QString> values = CloudTest::storageDeployment(peer);
    const QMap<QString, QString> mail = CloudTest::Deployment::standard(mailFixture);
    for (auto it = mail.begin(); it != mail.end(); ++it)
        values.insert(it.key(), it.value());
    values.insert(QStringLiteral("mail/noReplySender"), QStringLiteral("no-reply@mail.test"));
    values.insert(QStringLiteral("cloud/connectivityUrl"),
                  QStringLiteral("http://127.0.0.1:%1/").arg(CloudTest::peerPort(pagesFixture)));
    return values;
}

// The supplier's server, the account's name, both mail addresses and the tracking copy.
inline void usePostingSettings(int ftpPort)
{
    Utils::settings->setValue(QStringLiteral("ftpPort_i"), ftpPort);
    Utils::iniSettings->setValue(QStringLiteral("busNames/C111111"),
                                 QStringLiteral("Acme  Blinds (UK)"));
    Utils::settings->setValue(QStringLiteral("ordersemail"),
                              QStringLiteral("orders@supplier.test"));
    Utils::settings->setValue(QStringLiteral("emailconf_s"), account);
    Utils::settings->setValue(QStringLiteral("saveins3_b"), true);
}

// The files on the supplier's FTP server, sorted.
inline QStringList supplierUploads(const QString& ftpFixture)
{
    return QDir(Peers::dir(ftpFixture) + QStringLiteral("/root/Orders"))
        .entryList(QDir::Files, QDir::Name);
}

inline bool clearSupplierUploads(const QString& ftpFixture)
{
    QDir orders(Peers::dir(ftpFixture) + QStringLiteral("/root/Orders"));
    bool ok = true;
    for (const QString& name : orders.entryList(QDir::Files))
        ok = orders.remove(name) && ok;
    return ok;
}

// The messages the mail stand-in accepted, in the order it got them.
inline QList<QJsonObject> spool(const QString& mailFixture)
{
    QList<QJsonObject> out;
    QDir dir(CloudTest::peerDir(mailFixture) + QStringLiteral("/spool"));
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (const QString& n : names) {
        if (!n.endsWith(QLatin1String(".tmp")))
            out << QJsonDocument::fromJson(
                       TestSupport::readFile(dir.filePath(n + QStringLiteral("/message.json"))))
                       .object();
    }
    return out;
}

inline void clearSpool(const QString& mailFixture)
{
    const QString dir = CloudTest::peerDir(mailFixture) + QStringLiteral("/spool");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
}

inline QString folderOf(VeskOrder::OrderState state)
{
    return Utils::ordersFolder + Utils::orderState2Folder.value(int(state));
}

// A fixture order under a new ID, with the fields the chain reads.
inline QByteArray orderBytes(const QString& id, const QVariantMap& extra = QVariantMap())
{
    QVariantMap json = TestSupport::readJson(TestSupport::fixture("orders/240305-1FX-1"));
    json.insert(QStringLiteral("orderID"), id);
    json.insert(QStringLiteral("manOrderID"), QStringLiteral("Ref ") + id.right(1));
    json.insert(QStringLiteral("props"),
                QVariantMap{{QStringLiteral("AccountName"), QStringLiteral("Acme  Blinds (UK)")}});
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return QJsonDocument::fromVariant(json).toJson(QJsonDocument::Compact);
}

inline bool writeOrder(VeskOrder::OrderState state, const QString& id,
                       const QVariantMap& extra = QVariantMap())
{
    return TestSupport::writeFile(folderOf(state) + id, orderBytes(id, extra));
}

// Every file under the data root, relative to it, sorted.
inline QStringList dataFiles()
{
    QStringList out;
    QDirIterator it(Utils::appDataFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(Utils::appDataFolder).relativeFilePath(it.next());
    out.sort();
    return out;
}

inline QStringList files(VeskOrder::OrderState state)
{
    return QDir(folderOf(state)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Objects through the store's own control port: any key, any content.
inline bool seedKeys(const QString& fixture, const QStringList& keys, const QByteArray& content)
{
    QNetworkAccessManager manager;
    const QByteArray port =
        TestSupport::readFile(CloudTest::peerDir(fixture) + QStringLiteral("/control")).trimmed();
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1/seed").arg(QString::fromLatin1(port))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(60000);
    const QJsonObject what{{QStringLiteral("bucket"), QStringLiteral("bk")},
                           {QStringLiteral("keys"), QJsonArray::fromStringList(keys)},
                           {QStringLiteral("content"), QString::fromUtf8(content)}};
    QNetworkReply* reply = manager.post(request, QJsonDocument(what).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const int seeded =
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("seeded")).toInt();
    delete reply;
    return seeded == keys.size();
}

// Keys of one folder of the account bucket (a listing does not descend), through the store.
inline QStringList cloudKeys(CloudComms& cloud, const QString& prefix)
{
    QStringList keys;
    StorageTest::inEventLoop(
        [&] { keys = cloud.connection()->getCloudDirContents(QStringLiteral("bk"), prefix); });
    keys.sort();
    return keys;
}

// Removes the objects of one folder of the account, such as "/jbs/".
inline void clearCloudFolder(CloudComms& cloud, const QString& folder)
{
    for (const QString& key : cloudKeys(cloud, account + folder))
        StorageTest::inEventLoop([&] { cloud.connection()->remove(key, "bk"); });
}

// Removes the objects the sending tests make.
inline void clearCloud(CloudComms& cloud)
{
    for (const char* folder :
         {"/xfer/fitter/", "/xfer/fitter/sub/", "/xfer/admin/", "/a/", "/jbs/", "/mod/"})
        clearCloudFolder(cloud, QLatin1String(folder));
}

}
