/*
 * Sends mail by posting a multipart form to an HTTP message service and waiting for the answer, so
 * a call returns only once the mail was queued or has failed. sendLogs collects the diagnostic
 * files and goes through the same sendMultiPart as the order mails. A failure leaves its text in
 * m_lastMessage, and sendMultiPart also emits it through asyncResult. The helpers clean header
 * values and file names before they enter the form, and makeValidUser does so for the display name
 * of a sender.
 */
#include "cloud/cloudcomms.h"

#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTextDocumentFragment>
#include <QUrl>

#include <memory>

namespace {
const QString kNoLogs = QStringLiteral("No logs to send");
const QString kNoInternetMail = QStringLiteral("No internet connection?");
const QString kMailTimeout = QStringLiteral("The message service did not answer in time.");
const QString kMailEmpty =
    QStringLiteral("The message service returned an empty answer; nothing was sent.");
const QString kMailNotSecure =
    QStringLiteral("The message service address is not a secure (https) address.");

// These fields become mail headers; a line break in one would start another header.
QString headerText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// A quote, backslash or control character would end or break the part's header.
QString attachmentName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            continue;
        out.append(c);
    }
    return out;
}

void addText(QHttpMultiPart* form, const char* field, const QString& text)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      QByteArray("form-data; name=\"") + field + QByteArray("\""));
    part.setBody(text.toUtf8());
    form->append(part);
}

// An entry has the form "path;name": "/logs/diag1.txt;diag1.txt" sends the first field's content
// under the second field's name. Neither field can hold a semicolon itself.
void addAttachment(QHttpMultiPart* form, const QString& entry)
{
    const QStringList fields = entry.split(QLatin1Char(';'));
    const QString path = fields.value(0);
    const QString name = attachmentName(fields.value(1));
    QHttpPart part;
    part.setRawHeader("Content-Type", "application/octet-stream");
    part.setRawHeader("Content-Disposition",
                      "form-data; name=\"attachment\"; filename=\"" + name.toUtf8() + '"');
    QFile file(path);
    // An unreadable file still goes as an empty part, as the message's readers expect.
    if (file.open(QIODevice::ReadOnly))
        part.setBody(file.readAll());
    form->append(part);
}
}

bool CloudComms::sendMultiPart(QString* to, QString* replyTo, QString* from, QString* subject,
                               QString* body, QStringList* attachments, QString* cc)
{
    // Stores and emits the text and returns false, so each failing exit below is a single
    // statement.
    auto fail = [this](const QString& text) {
        m_lastMessage = text;
        emit asyncResult(m_lastMessage);
        return false;
    };
    if (!_ready())
        return fail(m_lastMessage);
    // A "vlourl" setting takes precedence. Otherwise the address is built from the configuration,
    // and if host or domain is missing it stays empty and ends in the not-configured message.
    QString url = Utils::settings->value(QStringLiteral("vlourl"), QString()).toString();
    if (url.isEmpty() && !m_config.mailApiHost.isEmpty() && !m_config.mailDomain.isEmpty()) {
        url = QStringLiteral("https://") + m_config.mailApiHost + QStringLiteral("/v3/")
            + m_config.mailDomain + QStringLiteral("/messages");
    }
    if (m_mailKey.isEmpty() || url.isEmpty())
        return fail(notConfiguredText());
    // The credential goes in a header: never over a plain connection.
    if (!url.startsWith(QLatin1String("https://")))
        return fail(kMailNotSecure);

    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    addText(form, "to", headerText(to ? *to : QString()));
    if (cc)
        addText(form, "cc", headerText(*cc));
    addText(form, "subject", headerText(subject ? *subject : QString()));
    if (from && !from->isEmpty())
        addText(form, "from", headerText(*from));
    if (replyTo && !replyTo->isEmpty())
        addText(form, "h:Reply-To", headerText(*replyTo));
    const QString text = body ? *body : QString();
    // The marker may stand anywhere in the body and in any case. HTML goes out twice, as it is and
    // as plain text derived from it; other bodies go only as text.
    if (text.contains(QLatin1String("<!doctype html"), Qt::CaseInsensitive)) {
        addText(form, "html", text);
        addText(form, "text", QTextDocumentFragment::fromHtml(text).toPlainText());
    } else {
        addText(form, "text", text);
    }
    if (attachments) {
        for (const QString& entry : qAsConst(*attachments))
            addAttachment(form, entry);
    }

    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", "Basic " + m_mailKey.toBase64());
    // A transfer that makes no progress for this long is aborted by Qt and then shows up below as
    // OperationCanceledError.
    request.setTransferTimeout(m_mailTimeout);
    QNetworkReply* reply = manager.post(request, form);
    // The form has to live as long as the request that reads from it, so the reply takes ownership
    // and deletes it.
    form->setParent(reply);
    connect(reply, &QNetworkReply::errorOccurred, this, &CloudComms::mgError);
    if (!waitForReply(reply))
        return fail(kMailTimeout);

    if (reply->error() != QNetworkReply::NoError) {
        QString error = reply->errorString();
        qWarning().noquote() << "post error" << error;
        // Nothing here aborts the reply: a cancelled one ran out of time.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            error = kMailTimeout;
        else if (error.contains(QLatin1String("not found")))
            error = kNoInternetMail;
        return fail(error);
    }
    const QByteArray answer = reply->readAll();
    qInfo().noquote() << "Success" << QString::fromUtf8(answer);
    // A reply without a network error is not enough: only an answer containing this word, in this
    // exact case, counts as sent. Anything else is returned as the error text.
    if (answer.contains("Queued"))
        return true;
    const QString text2 = answer.isEmpty() ? kMailEmpty : QString::fromUtf8(answer);
    qWarning().noquote() << "Not queued" << text2;
    return fail(text2);
}

// Only logs. The outcome is decided in sendMultiPart from the finished reply, so nothing here may
// report a failure a second time.
void CloudComms::mgError(QNetworkReply::NetworkError error)
{
    qDebug() << "NetworkError" << int(error);
}

// Needs diag1.txt and adds diag2.txt if it exists. A missing diag1.txt is reported through
// m_lastMessage and the return value alone, without the signal that the other failures emit.
bool CloudComms::sendLogs()
{
    const QString logs = Utils::appDataFolder + QStringLiteral("/logs/");
    if (!QFileInfo::exists(logs + QStringLiteral("diag1.txt"))) {
        m_lastMessage = kNoLogs;
        return false;
    }
    if (!_ready()) {
        emit asyncResult(m_lastMessage);
        return false;
    }
    if (m_config.supportAddress.isEmpty() || m_config.supportSender.isEmpty()) {
        m_lastMessage = notConfiguredText();
        emit asyncResult(m_lastMessage);
        return false;
    }
    QString to = m_config.supportAddress;
    QString from = m_config.supportSender;
    QString subject = QStringLiteral("Logs from: ")
        + Utils::settings->value(QStringLiteral("bus_s"), QString())
              .toString()
              .replace(QLatin1Char('/'), QLatin1Char('_'));
    QString body =
        QStringLiteral("%1 emailconf_s=%2")
            .arg(subject,
                 Utils::settings->value(QStringLiteral("emailconf_s"), QString()).toString());
    QStringList attachments{logs + QStringLiteral("diag1.txt;diag1.txt")};
    if (QFileInfo::exists(logs + QStringLiteral("diag2.txt")))
        attachments.append(logs + QStringLiteral("diag2.txt;diag2.txt"));
    return sendMultiPart(&to, nullptr, &from, &subject, &body, &attachments, nullptr);
}

// Turns a free name into one without spaces or quoting characters. "O'Neil & Sons, Ltd." loses the
// apostrophe, gets a dash for each space and the comma, giving "ONeil-&-Sons--Ltd.", and ends as
// "ONeil-&-Sons-Ltd" after the double dash is reduced and the last dot cut. A name made only of
// dots or dashes comes out empty.
QString makeValidUser(const QString& name)
{
    const QString simple = name.simplified();
    QString out;
    out.reserve(simple.size());
    for (const QChar c : simple) {
        const ushort u = c.unicode();
        const bool ascii =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        // Works on single UTF-16 units. Letters outside ASCII stay, but a character stored as a
        // surrogate pair is not seen as a letter and becomes two dashes, later reduced to one.
        if (ascii || (u >= 128 && (c.isLetter() || c.isNumber())) || u == '.' || u == '-'
            || u == '_' || u == '&')
            out.append(c);
        else if (u != '\'')
            out.append(QLatin1Char('-'));
    }
    // One left-to-right pass each: "---" becomes "--".
    out.replace(QLatin1String("--"), QLatin1String("-"));
    out.replace(QLatin1String(".."), QLatin1String("."));
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('-')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char('-')))
        out.chop(1);
    return out;
}
