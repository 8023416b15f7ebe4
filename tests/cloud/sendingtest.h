#pragma once

#include "cloud/cloudcomms.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"
#include "tests/cloud/storagetest.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// Removes the objects the sending tests make.
inline void clearCloud(CloudComms& cloud)
{
    for (const char* folder :
         {"/xfer/fitter/", "/xfer/fitter/sub/", "/xfer/admin/", "/a/", "/jbs/", "/mod/"}) {
        for (const QString& key : cloudKeys(cloud, account + QLatin1String(folder)))
            StorageTest::inEventLoop([&] { cloud.connection()->remove(key, "bk"); });
    }
}

}
