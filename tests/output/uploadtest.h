#pragma once

// What the supplier upload tests share: an order that exports, the EDI record, the real log
// and the upload name's time window.
#include "admin/supplieritem.h"
#include "foundation/appsettings.h"
#include "foundation/logrotate.h"
#include "foundation/utils.h"
#include "tests/output/supplierxmltest.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QTest>

namespace UploadTest {

// The order ID of orders/supplier_order.json, which exports against the seeded store.
const QString orderID = QStringLiteral("240305-1AB-7");
const QString previousUpload = QStringLiteral("C9_1");

inline QString exportableOrder()
{
    SupplierXmlTest::seedStore();
    return SupplierXmlTest::writeOrder(
        QStringLiteral("upload"),
        TestSupport::readFile(TestSupport::fixture(QStringLiteral("orders/supplier_order.json"))));
}

// Without "props" the export fails before anything is written.
inline QString orderWithoutProps()
{
    return SupplierXmlTest::writeOrder(
        QStringLiteral("noprops"),
        QByteArray(R"({"orderID":"240305-1AB-9","items":[{"product":"Varlo Shutters"}]})"));
}

inline void fill(SupplierItem& record, const QString& scheme, const QString& host,
                 const QString& user, const QString& password)
{
    record.assign_ediScheme(scheme);
    record.assign_ediUrl(host);
    record.assign_ediUser(user);
    record.assign_ediPass(password);
}

// Settings an upload reads, set afresh; vloUpload holds an earlier upload's name.
inline void resetSettings(const QString& folder = QStringLiteral("Orders"))
{
    appSettings* s = Utils::settings;
    for (const char* key : {"ftpPort_i", "httpsPort_i", "ftpFolder"})
        s->remove(QLatin1String(key));
    if (!folder.isNull())
        s->setValue(QStringLiteral("ftpFolder"), folder);
    s->setValue(QStringLiteral("vloUpload"), previousUpload);
}

inline QString vloUpload()
{
    return Utils::settings->value(QStringLiteral("vloUpload")).toString();
}

// The real rotating log in a fresh folder, so a test reads exactly what support would get.
class DiagLog
{
public:
    DiagLog()
    {
        m_folder = Utils::appDataFolder + QStringLiteral("/logs");
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        _log = new LogRotate(1024 * 1024, m_folder, QStringLiteral("diag"), 2);
        m_previous = qInstallMessageHandler(myMessageOutput);
    }
    ~DiagLog() { stop(); }
    void stop()
    {
        if (!_log)
            return;
        qInstallMessageHandler(m_previous);
        delete _log;
        _log = nullptr;
    }
    QStringList lines() const
    {
        QString text;
        for (const char* name : {"/diag2.txt", "/diag1.txt"})
            text += QString::fromUtf8(TestSupport::readFile(m_folder + QLatin1String(name)));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    QString m_folder;
    QtMessageHandler m_previous = nullptr;
};

// A name "<account>_<ms>" whose time lies inside [from, to].
inline bool isUploadName(const QString& name, const QString& account, qint64 from, qint64 to)
{
    const QString prefix = account + QLatin1Char('_');
    if (!name.startsWith(prefix))
        return false;
    bool ok = false;
    const qint64 ms = name.mid(prefix.size()).toLongLong(&ok);
    return ok && ms >= from && ms <= to;
}

}
