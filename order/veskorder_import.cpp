// Order files from outside the app (dropped on the window or named by `imp`) coming into the
// order store, and the import dialog's "Replace the existing order".
#include "order/veskorder.h"

#include "foundation/appsettings.h"
#include "foundation/utils.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kFailedToReadID = QStringLiteral("Failed to read orderID from");

// A dropped URL or a path to a local path; empty when it names no local file.
QString localPath(const QString& text)
{
    // Two letters or more: "C:\..." is a path, not a scheme.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = scheme.match(text);
    if (!m.hasMatch())
        return text;
    if (m.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        // Drops arrive percent-encoded ("a#b.vlo" as "a%23b.vlo").
        const QString path = QUrl(text).toLocalFile();
        if (!path.isEmpty())
            return path;
    }
    qCritical() << "Refused to import from an address that is not a local file" << text;
    return QString();
}

}

bool VeskOrder::_storeImportFile(const QString& path, const QString& orderID)
{
    const QString target = orderPath(orderID, InProgress);
    QFile source(path);
    if (!source.copy(target)) {
        qCritical() << "Failed to import order " << path << source.errorString();
        return false;
    }
    if (!QFile::setPermissions(target,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        qCritical() << "Failed to set permissions";
        return false;
    }
    return dropSendingState(target);
}

void VeskOrder::incomingOrderFile(QString path)
{
    qDebug() << "VeskOrder::incomingOrderFile" << path;
    const QString file = localPath(path);
    Utils::settings->remove(QStringLiteral("imp"));
    if (file.isEmpty())
        return;

    const QFileInfo info(file);
    if (!info.isFile()) {
        qCritical() << file << "does not exist";
        return;
    }
    if (info.size() < 100) {
        qCritical() << "Invalid import order file, too small" << file;
        return;
    }

    const QVariant idValue = Utils::fileJsonValue(file, QStringLiteral("orderID"));
    const QString orderID =
        idValue.userType() == QMetaType::QString ? idValue.toString() : QString();
    if (orderID.isEmpty()) {
        qCritical() << kFailedToReadID << file;
        return;
    }
    // The ID becomes the file name in the orders folder: "post/x" or "../x" must not.
    if (!Utils::isValidOrderID(orderID)) {
        qCritical() << kFailedToReadID << file << "the ID is not an order ID:" << orderID;
        return;
    }
    const QString customer = Utils::fileJsonValue(file, QStringLiteral("custAddr"))
                                 .toString()
                                 .section(QLatin1Char('\n'), 0, 0);

    for (const OrderState state : {Received, InProgress, ForPosting, Posted, ForTransfer}) {
        if (!QFileInfo::exists(orderPath(orderID, state)))
            continue;
        const QString msg =
            QStringLiteral("This order for customer: <b>%1</b><br> already exists in your "
                           "<b>%2</b> list")
                .arg(customer.toHtmlEscaped(), orderStateLabels.value(int(state)));
        emit openOrderExist(orderID, file, int(state), msg);
        return;
    }

    emit closeOrder();
    if (!_storeImportFile(file, orderID))
        return;
    if (loadOrder(orderID + QLatin1Char(';') + file, Import, false))
        emit openOrder(orderID);
}

bool VeskOrder::replaceOrder(QString orderID, QString path, int ostate)
{
    if (!Utils::isValidOrderID(orderID)) {
        qCritical() << "replaceOrder: not an order ID" << orderID;
        return false;
    }
    // The import is read first: when it does not load, the existing order stays as it was.
    if (!loadOrder(orderID + QLatin1Char(';') + path, Import, false))
        return false;
    // Its backup in "b/" keeps the existing order should the rest fail.
    if (!deleteOrder(orderID, OrderState(ostate))) {
        qCritical() << "replaceOrder: the existing order was not removed" << orderID;
        clear();
        return false;
    }
    if (!_storeImportFile(path, orderID)) {
        qCritical() << "replaceOrder: the import was not stored" << orderID;
        // Nothing may autosave the import over what is left of the existing order.
        clear();
        return false;
    }
    return true;
}
