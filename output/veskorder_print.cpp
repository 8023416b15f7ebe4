// Print files: one HTML document at a time in the print folder, opened outside the program.
#include "order/veskorder.h"

#include "foundation/platformservices.h"
#include "foundation/utils.h"
#include "output/documents.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

const QString kOrderName = QStringLiteral("Order");
const QString kQuoteName = QStringLiteral("Quote");
const QString kWorksheetName = QStringLiteral("Worksheet");

// Writes `html` as UTF-8 a piece at a time: a document of several megabytes is not encoded
// into one more buffer of its size first. A surrogate pair stays in one piece, so the bytes are
// those of the whole text encoded at once.
bool writeUtf8(QFile& file, const QString& html)
{
    constexpr int piece = 1 << 16;
    const QStringView text(html);
    for (int at = 0; at < text.size();) {
        int n = std::min(piece, int(text.size()) - at);
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate())
            --n;
        const QByteArray bytes = text.mid(at, n).toUtf8();
        if (file.write(bytes) != bytes.size())
            return false;
        at += n;
    }
    return true;
}

// Empties the print folder and writes `html` as its one file; the file's URL, or "" with a
// critical line. IDs come from imports and transfers, so one that is no plain ID is refused
// before anything is touched.
QString writePrintFile(const QString& orderID, const QString& typeName, const QString& html)
{
    if (!Utils::isValidOrderID(orderID)) {
        qCritical() << "Not printing: invalid order ID" << orderID;
        return {};
    }
    const QString folder = Utils::appDataFolder + QStringLiteral("/print");
    if (!Utils::removeDir(folder))
        qWarning() << "Could not empty the print folder" << folder;
    QDir().mkdir(folder);
    if (!QFileInfo(folder).isDir()) {
        qCritical() << "Could not make the print folder" << folder;
        return {};
    }
    const QString path = QStringLiteral("%1/%2_%3.html").arg(folder, typeName, orderID);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical() << "Could not open the print file" << path << file.errorString();
        return {};
    }
    if (!writeUtf8(file, html) || !file.flush()) {
        qCritical() << "Could not write the print file" << path << file.errorString();
        file.close();
        QFile::remove(path);
        return {};
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        qCritical() << "Could not close the print file" << path << file.errorString();
        QFile::remove(path);
        return {};
    }
    return QUrl::fromLocalFile(path).toString();
}

}

QString VeskOrder::printHtml(const QString& orderID, int type, const QString& html)
{
    return writePrintFile(orderID, type == 0 ? kOrderName : kWorksheetName, html);
}

bool VeskOrder::printOrder(QString orderID, VeskOrder::OrderState state, int type)
{
    if (!Utils::isValidOrderID(orderID)) {
        qCritical() << "Not printing: invalid order ID" << orderID;
        return false;
    }
    // Loading replaces the one current order: its edits go to its file first.
    if (!m_orderID.isEmpty() && !saveOrder()) {
        qCritical() << "Not printing" << orderID << ": the open order" << m_orderID
                    << "could not be saved";
        return false;
    }
    if (!loadOrder(orderID, state, false)) {
        qCritical() << "Not printing" << orderID << ": the order could not be loaded";
        return false;
    }
    const QString name = type != 0 ? kWorksheetName : m_confirmed ? kOrderName : kQuoteName;
    const QString url = writePrintFile(orderID, name, Documents(this).orderDetails(true));
    if (!url.isEmpty())
        PlatformServices::instance()->openDocument(url);
    clear();
    return !url.isEmpty();
}
