/*
 * Sends signed requests to a bucket-based storage service and mostly lets the caller wait for the
 * answer. Arguments become a Request map, encode() turns it into a URL whose query carries key id,
 * signature and expiry, and a send method passes it to the shared network manager and blocks in
 * _wait(); asyncGetRsponse returns without waiting. The blocking calls clear lastError before
 * sending; several methods then store a failure text there, and some also emit cloudError.
 * Listings go page by page through _list() and one of two parsers.
 */
#include "storage/qamazonconnection.h"

#include "foundation/deploymentconfig.h"
#include "foundation/utils.h"
#include "storage/hmacsha.h"
#include "storage/qcloudresponse.h"

#include <QDebug>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

namespace {
const QString timeoutText = QStringLiteral("The cloud storage did not answer in time.");
const QString interruptedText = QStringLiteral("The cloud storage request was interrupted.");
const QString noDataText = QStringLiteral("No data received");
const QString noProgressText = QStringLiteral("Listing did not progress");
const QString unexpectedListingText = QStringLiteral("Unexpected listing reply");
const QString unreadableListingText = QStringLiteral("Listing reply could not be read");
const QString copyFailedText = QStringLiteral("Copy failed: ");
const QString copyUnexpectedText = QStringLiteral("unexpected reply");
// Set on a reply that _wait aborted, so that _failureText can tell it from a timeout; Qt reports
// both as cancelled.
const char interruptedProperty[] = "vloInterrupted";

// Byte-string names end at the first NUL, as C strings do.
QString text(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

QString s(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

// A missing value still goes as "name=", never as a bare name.
QString orEmpty(const QString& value)
{
    return value.isNull() ? QString(QLatin1String("")) : value;
}

// Always English names: a server ignores a date in the user's language.
QString httpDate(const QDateTime& time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

// Returns the first error code in the body, or a null string when there is none; broken XML also
// ends the loop, as atEnd() is then true.
QString xmlCode(const QByteArray& body)
{
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Code"))
            return xml.readElementText();
    }
    return QString();
}
}

QAmazonConnection::QAmazonConnection(QByteArray accountTag, QByteArray accessKeyId,
                                     QByteArray secretKey)
    : networkManager(new QNetworkAccessManager(this)),
      host(DeploymentConfig::value(QStringLiteral("cloud/endpoint")).trimmed().toUtf8()),
      accountTag(accountTag),
      accessKeyId(accessKeyId),
      secretKey(secretKey)
{}

QAmazonConnection::~QAmazonConnection() = default;

// Applies to requests built from now on, not to one already sent. In Qt, 0 switches the timeout
// off.
void QAmazonConnection::setTransferTimeout(int milliseconds)
{
    m_transferTimeout = milliseconds;
}

int QAmazonConnection::transferTimeout() const
{
    return m_transferTimeout;
}

// Slashes stay as separators and each part between them is percent-encoded: "a b/c+d" becomes
// a%20b/c%2Bd. The URL and the signed resource both need this same form.
QByteArray QAmazonConnection::encodeKey(const QString& key)
{
    QByteArrayList segments;
    for (const QString& segment : key.split(QLatin1Char('/')))
        segments.append(QUrl::toPercentEncoding(segment));
    return segments.join('/');
}

// Removes the first address from an error text, up to the next blank or the end, because request
// URLs carry the key id and signature.
QString QAmazonConnection::filterError(QString text)
{
    const int start = text.indexOf(QLatin1String("http"));
    if (start < 0)
        return text;
    const int blank = text.indexOf(QLatin1Char(' '), start);
    if (blank < 0)
        return text.left(start);
    return text.left(start) + text.mid(blank);
}

// Base64 may hold these two characters, and a plus in a query can be read as a blank: "a+b/c="
// becomes a%2Bb%2Fc=.
void QAmazonConnection::replaceUnallowed(QByteArray* bytes)
{
    bytes->replace('/', "%2F").replace('+', "%2B");
}

// Seconds since the epoch, 200 ahead of Utils::now(). The same text must be signed and sent, so
// callers take it once per request.
QByteArray QAmazonConnection::_expiry() const
{
    return QByteArray::number(Utils::now().toMSecsSinceEpoch() / 1000 + 200);
}

QByteArray QAmazonConnection::_signature(const QByteArray& toSign) const
{
    QByteArray signature = HmacSHA::hash(HmacSHA::Sha1, toSign, secretKey);
    replaceUnallowed(&signature);
    return signature;
}

// The bucket becomes the first part of the host name; an empty one addresses the endpoint itself.
// The path must be encoded already.
QUrl QAmazonConnection::_url(const QString& bucket, const QByteArray& path) const
{
    // Built as text so that a port in the endpoint rides along.
    QByteArray url = "https://";
    if (!bucket.isEmpty())
        url += bucket.toUtf8() + '.';
    url += host + path;
    return QUrl(QString::fromUtf8(url), QUrl::TolerantMode);
}

// Turns a request map into a signed network request. The verb is only signed here, while the one
// really sent follows from the send method used, so the two must agree or the signature does not
// match.
QNetworkRequest QAmazonConnection::encode(const QCloudConnection::Request& request)
{
    if (host.isEmpty())
        return QNetworkRequest();
    const QString verb = request.value(s("verb"));
    const bool hasBucket = request.contains(s("bucket"));
    const QString bucket = hasBucket ? request.value(s("bucket")) : QString();
    const QByteArray expiry = _expiry();

    QByteArray path = "/";
    if (hasBucket && request.contains(s("filename")))
        path += encodeKey(request.value(s("filename")));
    // The signed resource names the bucket even though the URL carries it in the host: file "a b"
    // in bucket "docs" is signed as /docs/a%20b.
    const QByteArray resource = hasBucket ? '/' + bucket.toUtf8() + path : QByteArray("/");

    // The server rebuilds this text from the request, so order and line ends matter: verb, two
    // empty fields for Content-MD5 and Content-Type, expiry, any ACL header, resource.
    QByteArray toSign = verb.toLatin1() + "\n\n\n" + expiry + '\n';
    if (request.contains(s("x-amz-acl")))
        toSign += "x-amz-acl:" + request.value(s("x-amz-acl")).toLatin1() + '\n';
    toSign += resource;

    QUrlQuery query;
    query.addQueryItem(s("AWSAccessKeyId"), QString::fromLatin1(accessKeyId));
    query.addQueryItem(s("Signature"), QString::fromLatin1(_signature(toSign)));
    if (verb == QLatin1String("PUT")) {
        const QString size = request.value(s("filesize"));
        if (size != QLatin1String("0"))
            query.addQueryItem(s("Content-Type"), orEmpty(request.value(s("Content-Type"))));
        query.addQueryItem(s("Content-Length"), orEmpty(size));
    }
    // The listing parameters go only with a prefix; without one this is a plain GET of the bucket.
    if (verb == QLatin1String("GET") && request.contains(s("prefix"))) {
        query.addQueryItem(s("list-type"), s("2"));
        // Already encoded: a "+" left as it is would reach the server as a blank.
        query.addQueryItem(s("prefix"), QString::fromLatin1(encodeKey(request.value(s("prefix")))));
        query.addQueryItem(s("delimiter"), orEmpty(request.value(s("delimiter"))));
        if (request.contains(s("continuation-token"))) {
            // As with the prefix, a plus has to be escaped by hand, since QUrlQuery passes it
            // through.
            QString token = request.value(s("continuation-token"));
            query.addQueryItem(s("continuation-token"),
                               token.replace(QLatin1Char('+'), QLatin1String("%2B")));
        }
    }
    query.addQueryItem(s("Expires"), QString::fromLatin1(expiry));

    QUrl url = _url(bucket, path);
    url.setQuery(query);
    QNetworkRequest result(url);
    result.setTransferTimeout(m_transferTimeout);
    if (verb == QLatin1String("PUT") && request.contains(s("x-amz-acl")))
        result.setRawHeader("x-amz-acl", request.value(s("x-amz-acl")).toLatin1());
    if (verb == QLatin1String("GET")) {
        if (request.contains(s("If-None-Match")))
            result.setRawHeader("If-None-Match", request.value(s("If-None-Match")).toLatin1());
        if (request.contains(s("ifModifiedSince"))) {
            const QString date = request.value(s("ifModifiedSince"));
            result.setRawHeader("If-Modified-Since", date.toLatin1());
            qDebug() << "GET" << request.value(s("filename")) << "ifModifiedSince" << date;
        }
    }
    return result;
}

// Blocks the caller in a local event loop until the reply ends. Timers, input and other slots keep
// running meanwhile, so callers must expect their own state to change and may be entered again.
QNetworkReply* QAmazonConnection::_wait(QNetworkReply* reply)
{
    // A finished reply does not signal again; waiting for it would never end.
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The loop also ends when the application quits all loops; such a reply is no answer.
    if (!reply->isFinished()) {
        // Marked before the abort, because abort() emits finished at once and its slots may
        // already ask why.
        reply->setProperty(interruptedProperty, true);
        reply->abort();
    }
    return reply;
}

// The interrupted mark is tested first, since such a reply also carries the cancelled error.
QString QAmazonConnection::_failureText(QNetworkReply* reply) const
{
    if (reply->property(interruptedProperty).toBool())
        return interruptedText;
    // Nothing here aborts a reply, so a cancelled one ran into the transfer timeout.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return timeoutText;
    return filterError(reply->errorString());
}

// Returns the ended reply, successful or not; the caller checks its error. It is already scheduled
// for deletion, so read it before returning to the event loop and do not delete or keep it.
QNetworkReply* QAmazonConnection::sendGet(const QNetworkRequest& request)
{
    lastError.clear();
    QNetworkReply* reply = _wait(networkManager->get(request));
    // Only after the wait: scheduled inside it, the reply would die in the caller's next wait.
    reply->deleteLater();
    return reply;
}

QNetworkReply* QAmazonConnection::sendPut(const QNetworkRequest& request, const QByteArray& body)
{
    lastError.clear();
    QNetworkReply* reply = _wait(networkManager->put(request, body));
    reply->deleteLater();
    return reply;
}

QNetworkReply* QAmazonConnection::sendHead(const QNetworkRequest& request)
{
    lastError.clear();
    QNetworkReply* reply = _wait(networkManager->head(request));
    reply->deleteLater();
    return reply;
}

// The type of the condition picks the header: a byte array is taken as an ETag, a date is
// formatted for HTTP, other text is sent as a date unchanged. A null condition fetches without
// one.
QNetworkReply* QAmazonConnection::getReply(QByteArray bucket, QByteArray filename,
                                           QVariant* condition)
{
    Request request;
    request.insert(s("verb"), s("GET"));
    request.insert(s("bucket"), text(bucket));
    request.insert(s("filename"), text(filename));
    if (condition && !condition->isNull()) {
        if (condition->userType() == QMetaType::QByteArray)
            request.insert(s("If-None-Match"), QString::fromLatin1(condition->toByteArray()));
        else if (condition->userType() == QMetaType::QDateTime)
            request.insert(s("ifModifiedSince"), httpDate(condition->toDateTime()));
        else if (condition->canConvert<QString>())
            request.insert(s("ifModifiedSince"), condition->toString());
    }
    return sendGet(encode(request));
}

QNetworkReply* QAmazonConnection::getReplyIfModified(const QByteArray& bucket,
                                                     const QByteArray& filename,
                                                     const QByteArray& ifModifiedSince)
{
    Request request;
    request.insert(s("verb"), s("GET"));
    request.insert(s("bucket"), text(bucket));
    request.insert(s("filename"), text(filename));
    if (!ifModifiedSince.isEmpty())
        request.insert(s("ifModifiedSince"), QString::fromLatin1(ifModifiedSince));
    return sendGet(encode(request));
}

// Asks with HEAD, so no content is transferred. An invalid date means failure, with lastError set,
// or an answer without a usable header, with lastError empty.
QDateTime QAmazonConnection::getModified(const QByteArray& bucket, const QByteArray& filename)
{
    Request request;
    request.insert(s("verb"), s("HEAD"));
    request.insert(s("bucket"), text(bucket));
    request.insert(s("filename"), text(filename));
    QNetworkReply* reply = sendHead(encode(request));
    if (reply->error() != QNetworkReply::NoError) {
        lastError = _failureText(reply);
        errorCode = reply->error();
        emit cloudError();
        return QDateTime();
    }
    return reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
}

QNetworkReply* QAmazonConnection::putDataToFile(const QString& filename, const QString& bucket,
                                                const QByteArray& data, bool publicRead)
{
    Request request;
    request.insert(s("verb"), s("PUT"));
    request.insert(s("filename"), filename);
    request.insert(s("bucket"), bucket);
    request.insert(s("Content-Type"), s("text/plain"));
    request.insert(s("filesize"), QString::number(data.size()));
    if (publicRead)
        request.insert(s("x-amz-acl"), s("public-read"));
    return sendPut(encode(request), data);
}

// Copies within one bucket on the server, without transferring the content here. It builds its own
// request because the source header has to be signed, which encode does not do.
bool QAmazonConnection::putCopy(QString src, QString dst, QString bucket)
{
    QNetworkRequest request;
    if (!host.isEmpty()) {
        const QByteArray expiry = _expiry();
        const QByteArray source = '/' + bucket.toUtf8() + '/' + src.toUtf8();
        const QByteArray path = '/' + encodeKey(dst);
        const QByteArray toSign = "PUT\n\n\n" + expiry + "\nx-amz-copy-source:" + source + '\n'
            + '/' + bucket.toUtf8() + path;
        QUrlQuery query;
        query.addQueryItem(s("AWSAccessKeyId"), QString::fromLatin1(accessKeyId));
        query.addQueryItem(s("Signature"), QString::fromLatin1(_signature(toSign)));
        query.addQueryItem(s("Expires"), QString::fromLatin1(expiry));
        QUrl url = _url(bucket, path);
        url.setQuery(query);
        request.setUrl(url);
        request.setRawHeader("x-amz-copy-source", source);
    }
    request.setTransferTimeout(m_transferTimeout);

    QNetworkReply* reply = sendPut(request, QByteArray());
    if (reply->error() != QNetworkReply::NoError) {
        lastError = _failureText(reply);
        emit cloudError();
        return false;
    }
    // A copy can fail after the status line: the server then answers 200 with an error body.
    const QByteArray body = reply->readAll();
    // Success needs the result element and no error element. A body with code AccessDenied gives
    // "Copy failed: AccessDenied", one without a code "Copy failed: unexpected reply".
    if (!body.contains("CopyObjectResult") || body.contains("<Error>")) {
        const QString code = xmlCode(body);
        lastError = copyFailedText + (code.isEmpty() ? copyUnexpectedText : code);
        emit cloudError();
        return false;
    }
    emit finished();
    return true;
}

bool QAmazonConnection::remove(const QString& filename, const QString& bucket)
{
    Request request;
    request.insert(s("verb"), s("DELETE"));
    request.insert(s("filename"), filename);
    request.insert(s("bucket"), bucket);
    lastError.clear();
    QNetworkReply* reply = _wait(networkManager->deleteResource(encode(request)));
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        lastError = _failureText(reply);
        emit cloudError();
        return false;
    }
    return true;
}

// On failure the keys read so far are returned, so only lastError tells a complete list from a
// partial one.
QStringList QAmazonConnection::getCloudDirContents(QString bucket, QString prefix)
{
    QStringList keys;
    _list(bucket, prefix, Listing::Keys, &keys, nullptr);
    return keys;
}

// Adds to result without clearing it; an entry of the same name is replaced. Failure leaves the
// pages read so far.
void QAmazonConnection::getCloudDirContentsLastModified(const QString& bucket,
                                                        const QString& prefix,
                                                        QMap<QString, S3Info>& result)
{
    _list(bucket, prefix, Listing::Details, nullptr, &result);
}

// Fetches page after page until a parser reports no more or something fails; what earlier pages
// gave is kept. Keys needs keys, Details needs details; the other pointer may be null. Failures
// set lastError but emit no signal.
void QAmazonConnection::_list(const QString& bucket, const QString& prefix, Listing kind,
                              QStringList* keys, QMap<QString, S3Info>* details)
{
    Request request;
    request.insert(s("verb"), s("GET"));
    request.insert(s("bucket"), bucket);
    // With the delimiter the service returns only what lies directly under the prefix, not the
    // contents of deeper folders.
    if (!prefix.isEmpty()) {
        request.insert(s("delimiter"), s("/"));
        request.insert(s("prefix"), prefix);
    }
    QString token;
    for (;;) {
        const QString sent = token;
        if (!token.isEmpty())
            request.insert(s("continuation-token"), token);
        QNetworkReply* reply = sendGet(encode(request));
        if (reply->error() != QNetworkReply::NoError) {
            lastError = _failureText(reply);
            errorCode = reply->error();
            return;
        }
        QByteArray page = reply->readAll();
        if (page.isEmpty()) {
            qDebug() << (kind == Listing::Keys ? "getCloudDirContents empty message"
                                               : "getCloudDirContentsLastModified empty message")
                     << prefix;
            lastError = noDataText;
            return;
        }
        QString pageError;
        const bool more = kind == Listing::Keys
            ? parseCloudDirContentListing1(&page, keys, token, &pageError)
            : parseCloudDirContentListing2(&page, *details, token, &pageError);
        if (!pageError.isEmpty()) {
            lastError = pageError;
            return;
        }
        if (!more)
            return;
        // A server handing back the token it was sent would keep the caller here for ever.
        if (token == sent) {
            lastError = noProgressText;
            return;
        }
    }
}

namespace {
// Reads up to the document element; false (with the reason) when it is not a listing.
bool startListing(QXmlStreamReader& xml, QString* error)
{
    if (xml.readNextStartElement() && xml.name() == QLatin1String("ListBucketResult"))
        return true;
    if (error)
        *error = xml.hasError() ? unreadableListingText : unexpectedListingText;
    return false;
}

void finishListing(QXmlStreamReader& xml, QString* error)
{
    // Broken XML ends the parser's loop quietly; this turns it into an error, with entries already
    // read left in place.
    if (xml.hasError() && error)
        *error = unreadableListingText;
}

void skipRest(QXmlStreamReader& xml)
{
    while (xml.readNextStartElement())
        xml.skipCurrentElement();
}
}

// Appends full keys, folder entries included, and returns true when another page follows, with its
// token in token.
bool QAmazonConnection::parseCloudDirContentListing1(QByteArray* page, QList<QString>* keys,
                                                     QString& token, QString* error)
{
    const bool hasContents = page->contains("Contents");
    QXmlStreamReader xml(*page);
    if (!startListing(xml, error))
        return false;
    bool seen = false;
    bool inContents = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!hasContents || !xml.isStartElement())
            continue;
        // The token is accepted only ahead of the first entry, and Key only after one has begun.
        if (!inContents && xml.name() == QLatin1String("NextContinuationToken")) {
            token = xml.readElementText();
            seen = true;
        } else if (xml.name() == QLatin1String("Contents")) {
            inContents = true;
        } else if (inContents && xml.name() == QLatin1String("Key")) {
            keys->append(xml.readElementText());
        }
    }
    finishListing(xml, error);
    return hasContents && seen;
}

// Collects size, date and ETag by file name and returns true when another page follows. An entry
// is stored once Size is reached, so Key, LastModified and ETag must come before it; later
// children are skipped.
bool QAmazonConnection::parseCloudDirContentListing2(QByteArray* page,
                                                     QMap<QString, S3Info>& result, QString& token,
                                                     QString* error)
{
    const bool hasContents = page->contains("Contents");
    QXmlStreamReader xml(*page);
    if (!startListing(xml, error))
        return false;
    // Values carry over from one entry to the next, as the service writes every child.
    QString name;
    S3Info info;
    bool seen = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!hasContents || !xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("NextContinuationToken")) {
            token = xml.readElementText();
            seen = true;
            continue;
        }
        if (xml.name() != QLatin1String("Contents"))
            continue;
        while (xml.readNextStartElement()) {
            const auto child = xml.name();
            if (child == QLatin1String("Key")) {
                const QString key = xml.readElementText();
                // A key ending in a slash is a folder marker and gives no entry.
                if (key.endsWith(QLatin1Char('/'))) {
                    skipRest(xml);
                    break;
                }
                // Only the last part is kept: "a/b/c.txt" becomes "c.txt", so equal names in
                // different folders would replace each other.
                name = key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
            } else if (child == QLatin1String("LastModified")) {
                info.lastModified = QDateTime::fromString(xml.readElementText(), Qt::ISODateWithMs);
            } else if (child == QLatin1String("ETag")) {
                const QString etag = xml.readElementText();
                info.etag = etag.mid(1, etag.size() - 2).toLatin1();
            } else if (child == QLatin1String("Size")) {
                info.size = xml.readElementText().toLongLong();
                result.insert(name, info);
                skipRest(xml);
                break;
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    finishListing(xml, error);
    return hasContents && seen;
}

// Unlike the three-argument form, this does not schedule the reply for deletion: the caller has to
// delete it.
QNetworkReply* QAmazonConnection::getReply(QByteArray bucket, QByteArray filename)
{
    Request request;
    request.insert(s("verb"), s("GET"));
    request.insert(s("bucket"), text(bucket));
    request.insert(s("filename"), text(filename));
    lastError.clear();
    return _wait(networkManager->get(encode(request)));
}

// The answer is in the reply's error: a missing object is not noted in lastError, and no signal
// goes out.
QNetworkReply* QAmazonConnection::cloudObjectExists(const QByteArray& bucket,
                                                    const QByteArray& filename)
{
    Request request;
    request.insert(s("verb"), s("HEAD"));
    request.insert(s("bucket"), text(bucket));
    request.insert(s("filename"), text(filename));
    return sendHead(encode(request));
}

// Returns at once without waiting or clearing lastError. The response belongs to this connection
// and dies with it at the latest.
QCloudResponse* QAmazonConnection::asyncGetRsponse(QString& bucket, QString& filename)
{
    Request request;
    request.insert(s("verb"), s("GET"));
    request.insert(s("bucket"), bucket);
    request.insert(s("filename"), filename);
    auto* response = new QCloudResponse(networkManager->get(encode(request)));
    response->setParent(this);
    return response;
}
