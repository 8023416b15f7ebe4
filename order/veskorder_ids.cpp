// New order IDs: a custom number with prefix and suffix when one is set, else a dated ID with
// the day's sequence number. Either names no existing order file.
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "order/veskorder.h"

#include <QDebug>
#include <QFileInfo>

namespace {

const QString kOrderNumExhausted = QStringLiteral(
    "Cannot create a unique ordernum, at least 100 files already exist with created order nums");
const QString kOrderIDExhausted = QStringLiteral(
    "Cannot create a unique order ID, at least 50 files already exist with created orderIDs");
const QString kBadAffix =
    QStringLiteral("Invalid order number prefix or suffix, using a dated order ID");

// The ID names no file in any state folder. A backup carries "-b", so it never blocks an ID.
bool isFree(const QString& id)
{
    QStringList folders;
    for (const QString& folder : qAsConst(Utils::orderState2Folder)) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString& folder : qAsConst(folders)) {
        if (QFileInfo::exists(Utils::ordersFolder + folder + id))
            return false;
    }
    return true;
}

// Text that may stand inside an ID: empty, or only the characters an ID may hold.
bool isIDText(const QString& text)
{
    return text.isEmpty() || Utils::isValidOrderID(QStringLiteral("0") + text);
}

}

QString VeskOrder::nextOrderNum()
{
    appSettings* settings = Utils::settings;
    const QString text = settings->value(QStringLiteral("ordnum"), QString()).toString();
    if (text.isEmpty())
        return QString();
    bool ok = false;
    qulonglong number = text.toULongLong(&ok, 10);
    if (!ok)
        return QString();

    const QString prefix = settings->value(QStringLiteral("ordpre"), QString()).toString();
    const QString suffix = settings->value(QStringLiteral("orderpost"), QString()).toString();
    // A "/" or "." here would make the ID a path or hide the file; fall back to dated IDs.
    if (!isIDText(prefix) || !isIDText(suffix)) {
        qCritical() << kBadAffix;
        return QString();
    }

    QString candidate;
    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) {
        candidate = prefix + QString::number(number) + suffix;
        ++number;
        found = isFree(candidate);
    }
    settings->setValue(QStringLiteral("ordnum"), number);
    if (!found) {
        qCritical() << kOrderNumExhausted;
        return QString();
    }
    return candidate;
}

QString VeskOrder::newOrderID()
{
    const QString custom = nextOrderNum();
    if (!custom.isEmpty())
        return custom;

    appSettings* settings = Utils::settings;
    QString device = settings->value(QStringLiteral("device_n"), QString()).toString();
    if (!isIDText(device)) {
        qCritical() << "Invalid device number, leaving it out of the order ID:" << device;
        device.clear();
    }
    QString user = settings->value(QStringLiteral("userID_s"), QStringLiteral("x")).toString();
    if (!Utils::isValidOrderID(user)) {
        if (!user.isEmpty())
            qCritical() << "Invalid user ID, using x in the order ID:" << user;
        user = QStringLiteral("x");
    }

    // Goes on past the 50th taken candidate: the files are finite, so a free ID turns up.
    int last = 0;
    for (int attempt = 1;; ++attempt) {
        const QDate today = Utils::now().date();
        const int doy = today.dayOfYear();
        int seq = 1;
        const int storedDoy = settings->value(QStringLiteral("doy"), -1).toInt();
        if (storedDoy == -1 || storedDoy != doy) {
            settings->setValue(QStringLiteral("doy"), doy);
        } else {
            seq = settings->value(QStringLiteral("orderSeq"), 0).toInt() + 1;
            // Never hand out the same number twice, even if the store did not take the last one.
            if (attempt > 1 && seq <= last)
                seq = last + 1;
        }
        last = seq;
        settings->setValue(QStringLiteral("orderSeq"), seq);
        const QString id = QStringLiteral("%1-%2%3-%4")
                               .arg(today.toString(QStringLiteral("yyMMdd")), device, user)
                               .arg(seq);
        if (isFree(id))
            return id;
        if (attempt == 50)
            qCritical() << kOrderIDExhausted;
    }
}
