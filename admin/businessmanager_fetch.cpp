/*
 * Downloads address lists and the stock file from the supplier's server and stores what they hold.
 * An address fetch checks the number, swaps it for a known master number, waits in download(),
 * decodes and parses the text, replaces the stored records through updateBusiness() and lets
 * initController() reload the model. The lead time fetch shares the download and failure texts but
 * reads UTF-8 and stores a single number. Both report through the manager's error text and stop at
 * the first step that fails.
 */
#include "admin/businessmanager.h"
#include "admin/ediconfig.h"

#include "foundation/appsettings.h"
#include "foundation/csvparser.h"
#include "foundation/filetransfer.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QMap>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace {
const QString invalidNumberText = QStringLiteral("Invalid acount number: ");
const QString noConnectionText =
    QStringLiteral("Failed to get valid connection data. Contact support.");
const QString invalidAddressDataText =
    QStringLiteral("Invalid data for this accountID. Contact support");
const QString accountMissingText =
    QStringLiteral("Address data from Quillane does not contain the account id ");
const QString noValidRowsText = QStringLiteral("The data is not valid for ");
const QString invalidStockText = QStringLiteral("Invalid Stock data. Contact support");
const QString noLeadTimeText = QStringLiteral("Failed to find Lead Time in StockV2");
const QString addressHeader = QStringLiteral("\"Account Number\"");
const QByteArray stockHeader = QByteArrayLiteral("\"Item Number\"");
const QString defaultStockPath = QStringLiteral("/Addresses/StockV2.txt");

// The log is mailed to support and rotates at 100 KB: a whole file would push out the history
// and put customers' addresses into the mail.
constexpr int loggedCharacters = 512;

// Anchored at both ends, so "C123456" matches while "C1234567" and "xC123456" do not. The
// expression is built on the first call and reused.
const QRegularExpression& customerAccount()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("C\\d{6}")));
    return re;
}

// A master number is M and seven digits; its file can list several customer accounts.
const QRegularExpression& masterAccount()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("M\\d{7}")));
    return re;
}

// The supplier's server, user and password from edi.cfg; false when no password can be read.
bool supplierUrl(const QString& path, QUrl& url)
{
    // Read again on each call, so a changed edi.cfg counts from the next download on. The url
    // argument is left alone when false is returned.
    const EdiConfig edi(EdiConfig::path());
    const QString stored = edi.text(QStringLiteral("ediUserPass"));
    if (stored.isEmpty())
        return false;
    const QString password = EdiConfig::decodePassword(stored);
    if (password.isEmpty())
        return false;
    url = EdiConfig::supplierUrl(QStringLiteral("ftp"), edi.text(QStringLiteral("ediAddress")),
                                 edi.text(QStringLiteral("ediUserName")), password, path);
    return true;
}

// Read in this order: connected false means no URL could be built and nothing was sent, a
// non-empty error means the transfer failed, and only after both checks do the bytes count.
struct Download
{
    bool connected = false;
    QString error; // the transfer's text, already masked
    QByteArray bytes;
};

// Waits for the transfer in a local event loop, so the caller gets a plain result while events are
// still delivered. Other code can therefore run before this returns.
Download download(QObject* parent, const QString& path)
{
    Download result;
    QUrl url;
    if (!supplierUrl(path, url))
        return result;
    result.connected = true;

    auto* transfer = new FileTransfer(parent);
    QEventLoop loop;
    // Tells the two ways out of exec() apart: the transfer's signal sets it, while a quitting
    // application ends the loop without it.
    bool finished = false;
    // The loop is the receiver, so the connection ends with it and the lambda cannot touch these
    // locals after the return.
    QObject::connect(transfer, &FileTransfer::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    transfer->appendTransfer(url, xferGet);
    loop.exec();
    if (!finished) {
        // The application is closing: whatever arrived is incomplete.
        result.error = QStringLiteral("Transfer Timed Out");
    } else {
        result.error = transfer->error();
        if (result.error.isEmpty() && transfer->reply())
            result.bytes = transfer->reply()->readAll();
    }
    // Deferred deletion, since the transfer may still be on the call stack that delivered its
    // signal.
    transfer->deleteLater();
    return result;
}

enum class TransferFault { TimedOut, NotFound, Other };

// Judges by the wording alone, and the time-out is tested first, so a text holding both phrases
// counts as timed out.
TransferFault classify(const QString& error)
{
    if (error.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        return TransferFault::TimedOut;
    if (error.contains(QLatin1String("cannot find"), Qt::CaseInsensitive))
        return TransferFault::NotFound;
    return TransferFault::Other;
}

// What the server said about the file: the part after the path, never the URL itself.
QString serverPart(const QString& error)
{
    // From "/Addresses/C123456.txt: Access denied" this leaves "Access denied". A text without the
    // marker gives an empty string, so an unexpected format shows nothing rather than the whole
    // error.
    static const QString marker = QStringLiteral(".txt: ");
    const int at = error.indexOf(marker);
    return at < 0 ? QString() : error.mid(at + marker.size());
}

// A failed download's text: timed out and other faults carry what the server said.
QString failureText(const QString& error, const QString& timedOut, const QString& notFound,
                    const QString& other)
{
    const QString said = serverPart(error);
    switch (classify(error)) {
    case TransferFault::TimedOut:
        return timedOut + said + QStringLiteral("\nDo you have an internet connection?");
    case TransferFault::NotFound:
        return notFound;
    case TransferFault::Other:
        break;
    }
    return other + said;
}

// A text of 600 characters is logged as its first 512 followed by three dots; one of exactly 512
// is kept whole.
QString head(const QString& text)
{
    return text.size() > loggedCharacters ? text.left(loggedCharacters) + QStringLiteral("...")
                                          : text;
}

// UTF-16 with an optional byte-order mark; without one the supplier writes little-endian.
QString decodeUtf16(const QByteArray& bytes)
{
    bool bigEndian = false;
    int start = 0;
    if (bytes.size() >= 2) {
        const uchar b0 = uchar(bytes.at(0));
        const uchar b1 = uchar(bytes.at(1));
        if (b0 == 0xFF && b1 == 0xFE) {
            start = 2;
        } else if (b0 == 0xFE && b1 == 0xFF) {
            start = 2;
            bigEndian = true;
        }
    }
    // Whole units only: an odd last byte is dropped. The bytes FF FE 22 00 give start 2, one unit
    // and the text of a single double quote.
    const int units = (bytes.size() - start) / 2;
    QString text(units, Qt::Uninitialized);
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData()) + start;
    // Each unit is put together from its two bytes, so the result depends neither on the machine's
    // byte order nor on alignment.
    for (int i = 0; i < units; ++i, p += 2)
        text[i] = bigEndian ? QChar(ushort((p[0] << 8) | p[1])) : QChar(ushort(p[0] | (p[1] << 8)));
    return text;
}

// One address line with quotes removed and the address columns merged, ready to be passed to
// updateBusiness().
struct AddressRow
{
    QString account;
    QString business;
    QString locationID;
    QString deliveryName;
    QString address;
    QString postcode;
    QString countryID;
    bool primary = false;
};

// The rows of the lines that qualify, in file order.
QList<AddressRow> parseRows(const QStringList& lines)
{
    static const QString separator = QStringLiteral("\",\"");
    QList<AddressRow> rows;
    for (int i = 1; i < lines.size(); ++i) {
        // Splitting at the quote-comma-quote sequence keeps commas inside a value. The outer
        // quotes of the line stay on the first and last piece and are removed below. A blank line
        // gives one piece and is skipped without a warning.
        QStringList f = lines.at(i).split(separator);
        if (f.size() < 11)
            continue;
        for (QString& piece : f)
            piece.remove(QLatin1Char('"'));
        // A repeated header line is passed over here, before the account check would log it.
        if (f.at(0) == QLatin1String("Account Number"))
            continue;
        // The account names store groups and keys; anything else would be stored out of reach.
        if (!customerAccount().match(f.at(0)).hasMatch()) {
            qWarning() << "Address data line" << i << "skipped: no customer account number";
            continue;
        }
        AddressRow row;
        row.account = f.at(0);
        row.business = f.at(1);
        row.locationID = f.at(2);
        row.deliveryName = f.at(3);
        // The address is built from columns 6, 7, 4 and 5 in that order. Column 6 goes in front of
        // column 7 on the same line, as in "12 High St", and adds no leading blank when it is
        // empty.
        QString start = f.at(6).simplified();
        if (!start.isEmpty())
            start += QLatin1Char(' ');
        row.address = start
            + Utils::joinParts({f.at(7), f.at(4), f.at(5)}, QStringLiteral("\n"))
                  .remove(QLatin1Char('\r'));
        row.postcode = f.at(8);
        row.countryID = f.at(9);
        // Looks for the digit rather than comparing, because lines are split at the line feed
        // alone and the last column can still end in a carriage return.
        row.primary = f.at(10).contains(QLatin1Char('1'));
        rows.append(row);
    }
    return rows;
}

// A value that is no number or does not fit an int counts as no lead time.
int leadTimeDays(const QString& text)
{
    bool ok = false;
    const double value = Utils::textToDouble(text, &ok);
    // Converting a double outside the int range is undefined, so the limits are tested first. They
    // are one wider than int on each side because truncation follows: 2147483647.9 still fits,
    // 2147483648 does not. NaN fails both comparisons and gives 0.
    if (!ok || !(value > double(INT_MIN) - 1.0 && value < double(INT_MAX) + 1.0))
        return 0;
    return int(std::trunc(value));
}
}

void BusinessManager::fetchAccountAddresses(const QString& accountID)
{
    set_error(QString());
    QString n = accountID;
    if (!customerAccount().match(n).hasMatch() && !masterAccount().match(n).hasMatch()) {
        set_error(invalidNumberText + n);
        return;
    }
    appSettings* native = Utils::settings;
    bool throughMaster = n.startsWith(QLatin1Char('M'));
    if (!throughMaster) {
        // An earlier fetch through a master number stored it under the customer number. If
        // C123456_M holds M1234567, asking for C123456 downloads the master's file and refreshes
        // each account with rows in it.
        const QString master = native->value(n + QStringLiteral("_M"), QString()).toString();
        if (masterAccount().match(master).hasMatch()) {
            n = master;
            throughMaster = true;
        }
    }

    const Download got = download(this, QStringLiteral("/Addresses/%1.txt").arg(n));
    if (!got.connected) {
        set_error(noConnectionText);
        return;
    }
    if (!got.error.isEmpty()) {
        set_error(failureText(got.error,
                              QStringLiteral("Failed to fetch address data: Timed out\n"),
                              QStringLiteral("Failed to find data for customer num ") + n
                                  + QStringLiteral("\nIs the number correct?"),
                              QStringLiteral("Failed to get data for this customer number.\n")));
        return;
    }

    const QString text = decodeUtf16(got.bytes);
    if (!text.isEmpty())
        qDebug().noquote() << "Address data of" << n << text.size() << "characters:" << head(text);
    // Also catches an empty download, and comes before any stored record is removed.
    if (!text.startsWith(addressHeader)) {
        set_error(invalidAddressDataText);
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A customer's own file must carry that account in its first data line. A master file is
    // exempt, as its lines belong to other numbers than the one asked for.
    if (!throughMaster
        && (lines.size() < 2 || !lines.at(1).startsWith(QLatin1Char('"') + n + QLatin1Char('"')))) {
        set_error(accountMissingText + n);
        return;
    }
    const QList<AddressRow> rows = parseRows(lines);

    // The file is the whole list of each account in it: records of addresses the supplier
    // dropped, or of IDs that moved, must not be loaded again.
    QStringList stale;
    // Collects each account once, and only from rows that qualified, so accounts without such a
    // row keep their records.
    for (const AddressRow& row : rows) {
        if (!stale.contains(row.account))
            stale.append(row.account);
    }
    // If five records were stored as IDs 0 to 4 and three new rows take 0 to 2, the old 3 and 4
    // would otherwise stay beside them.
    for (const QString& account : qAsConst(stale))
        native->remove(QStringLiteral("busItems/") + account);

    // New IDs are taken from the row count and duplicates are searched in the model, so the old
    // rows must be gone before the first new one is added.
    m_model->clear();
    // Sorted by account number; when an account has several rows, the business name of the last
    // one is kept.
    QMap<QString, QString> businessNames;
    for (const AddressRow& row : rows) {
        businessNames.insert(row.account, row.business);
        // Must come before updateBusiness(), which stores the record and its look-ups under the
        // current account.
        useAccountQuietly(row.account);
        updateBusiness(-1, row.deliveryName, row.business, row.address, row.postcode, row.countryID,
                       row.locationID, row.primary);
    }

    // Taken once, so all accounts of this fetch carry the same time.
    const QString fetched = Utils::now().toString(Qt::TextDate);
    for (auto it = businessNames.constBegin(); it != businessNames.constEnd(); ++it) {
        Utils::iniSettings->setValue(QStringLiteral("busNames/") + it.key(), it.value());
        native->setValue(it.key() + QStringLiteral("_lm"), fetched);
        // Lets a later fetch by customer number find the way to this master file.
        if (throughMaster)
            native->setValue(it.key() + QStringLiteral("_M"), n);
    }
    if (businessNames.isEmpty()) {
        set_error(noValidRowsText + n);
        return;
    }

    // The lowest account number in the file, which after a master fetch need not be the one asked
    // for.
    const QString first = businessNames.firstKey();
    set_suppAccnt(first);
    // Written before initController(), which reads this key to decide which account the model
    // shows at the end.
    native->setValue(QStringLiteral("currSuppAccnt"), first);
    native->setValue(QStringLiteral("bus_s"), businessNames.first());
    initController();
    native->sync();
}

// Repeats the single fetch for each account that has stored records. Each success also makes an
// account of its file the current one.
void BusinessManager::fetchAllAccountAddresses()
{
    appSettings* native = Utils::settings;
    native->beginGroup(QStringLiteral("busItems"));
    // The names are copied and the group closed before the loop, since each fetch removes and
    // rewrites keys under busItems from the root of the same object.
    const QStringList groups = native->childGroups();
    native->endGroup();
    for (const QString& account : groups) {
        if (!customerAccount().match(account).hasMatch())
            continue;
        fetchAccountAddresses(account);
        // A later success clears the text: leave a trace of this failure.
        if (!error().isEmpty())
            qWarning().noquote() << "Address fetch failed for" << account << ":" << error();
    }
}

// A failure before the last line leaves the stored lead time as it was; a value that cannot be
// read as a number replaces it with 0.
void BusinessManager::fetchLeadTime()
{
    appSettings* native = Utils::settings;
    const QString path = native->value(QStringLiteral("leadTime_s"), defaultStockPath).toString();
    const Download got = download(this, path);
    if (!got.connected) {
        set_error(noConnectionText);
        return;
    }
    if (!got.error.isEmpty()) {
        set_error(failureText(got.error,
                              QStringLiteral("Failed to fetch lead time data: Timed out\n"),
                              QStringLiteral("Failed to find the lead time file file."),
                              QStringLiteral("Failed to get lead time.\n")));
        return;
    }

    // The text ends at the first zero byte, if there is one; anything after it is not parsed.
    const int zero = got.bytes.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? got.bytes : got.bytes.left(zero));
    if (got.bytes.size() > 10)
        qDebug().noquote() << "Stock data" << got.bytes.size() << "bytes:" << head(text);
    // Tested on the raw bytes, so a file in another format is refused before the parser sees it.
    if (!got.bytes.startsWith(stockHeader)) {
        set_error(invalidStockText);
        return;
    }
    csvParser table;
    table.loadData(text, QString());
    // Header cells keep their quotes.
    const QStringList values = table.itemsInColumn(QStringLiteral("\"Lead Time\""));
    if (values.isEmpty()) {
        set_error(noLeadTimeText);
        return;
    }
    // Only the first data row counts, whatever the rows below it say.
    native->setValue(QStringLiteral("lead_time_i"), leadTimeDays(values.first()));
}
