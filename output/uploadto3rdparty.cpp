/*
 * Sends a prepared local file to a supplier's server and gives the exporters built on it their
 * JSON reading helpers. A derived exporter fills xmlFile and supplier first; uploadData then
 * builds a URL from the supplier's EDI record, queues one transfer and blocks in a local event
 * loop until that loop ends. Failures travel as text, and an empty text means success. The JSON
 * helpers are static and keep no state.
 */
#include "output/uploadto3rdparty.h"

#include "admin/ediconfig.h"
#include "admin/supplieritem.h"
#include "foundation/logrotate.h"
#include "foundation/utils.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

UploadTo3rdParty::UploadTo3rdParty(QObject* parent) : QObject(parent) {}

UploadTo3rdParty::~UploadTo3rdParty() = default;

namespace {
const QString kNoScheme = QStringLiteral("UploadTo3rdParty: No valid ediScheme");
const QString kInterrupted =
    QStringLiteral("UploadTo3rdParty: The upload was stopped before it finished");
const QString kDoesNotExist = QStringLiteral(" does not exist");
const QString kCutAfter = QStringLiteral("xml: ");
}

// Writes *action only on a match. The comparison is case-sensitive, so "FTP" is refused.
bool UploadTo3rdParty::transferKind(const QString& scheme, xferAction* action)
{
    if (scheme == QLatin1String("ftp")) {
        *action = xferPut;
        return true;
    }
    if (scheme == QLatin1String("https")) {
        *action = xferPost;
        return true;
    }
    return false;
}

QString UploadTo3rdParty::uploadData(const QString& remotePath)
{
    if (!QFileInfo::exists(xmlFile)) {
        qDebug() << "uploadData" << xmlFile << "does not exist";
        return xmlFile + kDoesNotExist;
    }
    xferAction action = xferPut;
    // The null test has to come first, because the scheme is read from supplier in the same
    // condition.
    if (!supplier || !transferKind(supplier->ediScheme(), &action))
        return kNoScheme;
    const QUrl url = EdiConfig::supplierUrl(supplier->ediScheme(), supplier->ediUrl(),
                                            supplier->ediUser(), supplier->ediPass(), remotePath);

    FileTransfer transfer;
    QEventLoop loop;
    bool finished = false;
    // The lambda holds references to locals, which works because the function stays in exec()
    // while they are needed. With loop as the context object, the connection ends when loop is
    // destroyed.
    connect(&transfer, &FileTransfer::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    transfer.appendTransfer(url, action, xmlFile);
    qDebug() << "appendUpload" << xmlFile;
    loop.exec();

    // A loop ended from outside (the window closed, logout) has no result to trust.
    QString text = maskUrlPassword(finished ? transfer.error() : kInterrupted, url);
    qDebug().noquote() << QStringLiteral("uploadData error=") + text;
    // Keeps what follows the first "xml: ", so "a.xml: Access denied" becomes "Access denied". A
    // text without the marker, the empty success text included, passes unchanged.
    const int cut = text.indexOf(kCutAfter);
    if (cut >= 0)
        text = text.mid(cut + kCutAfter.size());
    return text;
}

bool UploadTo3rdParty::JsonDocFromFile(const QString& path, QJsonObject& object)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Couldn't open Json file" << path;
        return false;
    }
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return false;
    const QJsonDocument doc = Utils::parseJsonDocument(data);
    if (doc.isNull()) {
        qCritical() << "! JsonDocFromFile Invalid Json File" << path;
        return false;
    }
    // Reached only after a successful parse, so a failed read leaves the caller's object as it
    // was.
    object = doc.object();
    return true;
}

QString UploadTo3rdParty::jsonValue(const QJsonObject& object, const QString& key,
                                    const QString& defaultValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return defaultValue;
    return it.value().toString();
}

QString UploadTo3rdParty::jsonIntValue(const QJsonObject& object, const QString& key,
                                       const QString& defaultValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return defaultValue;
    if (!it.value().isDouble())
        return QStringLiteral("0");
    const double d = it.value().toDouble();
    // Only whole numbers that fit the integer type; 1200.5 or 1e300 are no item sizes.
    constexpr double limit = 9007199254740992.0; // 2^53: every integer up to it is exact
    // The range test also keeps the cast to qint64 defined. 1200.0 passes and comes out as "1200".
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > limit)
        return QStringLiteral("0");
    return QString::number(qint64(d));
}

bool UploadTo3rdParty::loadFromFile(const QString& path)
{
    QJsonObject discarded;
    // Only whether the file can be read and parsed matters here.
    return JsonDocFromFile(path, discarded);
}
