// Times the supplier data fetches against a local FTP server. Smoke run by default (a 50-row
// address file, a 500-row stock file, one pass, no target check); VLO_BENCH_FULL=1 uses a
// 500-row master file and a 20 000-row stock file and fails over target.
#include "admin/businessmanager.h"
#include "bench/benchsupport.h"
#include "foundation/appsettings.h"
#include "foundation/csvparser.h"
#include "foundation/deploymentconfig.h"
#include "foundation/filetransfer.h"
#include "foundation/simplecrypt.h"
#include "foundation/utils.h"
#include "tests/foundation/peerhelpers.h"
#include "tests/support/supplierfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace {
// Names one peer for everything below: the port stored in the settings, the folder the test files
// are written to and the URL of the bare download all come from it, so they refer to the same
// server.
const QString peer = QStringLiteral("bench_supplier");

// Prepares the settings and credentials that the fetches run with. It writes under
// Utils::cfgFolder and through Utils::settings, so main() calls it after Utils::init().
void configure()
{
    // The same key goes into the deployment file, as decimal digits, and into the SimpleCrypt
    // below. If the two differed, the password in edi.cfg could not be decrypted with the
    // deployment's key.
    const quint64 key = 0x0123456789ABCDEFULL;
    const QString deployment = QDir::homePath() + QStringLiteral("/bench-deployment.ini");
    TestSupport::writeFile(deployment, "[General]\ncipherKey=" + QByteArray::number(key) + "\n");
    qputenv("VLO_DEPLOYMENT", deployment.toLocal8Bit());
    DeploymentConfig::reset();
    SimpleCrypt crypt(key);
    // Must be set before encrypting, because the integrity mode decides what is packed in with the
    // password.
    crypt.setIntegrity(SimpleCrypt::Sha1Check);
    // The encrypted password is raw bytes; Base64 keeps it on a single line of this key=value
    // file.
    TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/edi.cfg"),
                           "ediAddress=127.0.0.1\nediUserName=edi\nediUserPass="
                               + crypt.encryptToByteArray(Peers::ftpPassword.toUtf8()).toBase64()
                               + "\n");
    Utils::settings->setValue(QStringLiteral("controller"), true);
    Utils::settings->setValue(QStringLiteral("ftpPort_i"), Peers::port(peer));
}

// The folder on disk behind the server's top level: a file written to root() +
// "/Addresses/StockV2.txt" is downloaded as "/Addresses/StockV2.txt".
QString root()
{
    return Peers::dir(peer) + QStringLiteral("/root");
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    Utils::init();
    if (!Bench::check(Peers::port(peer) > 0, "the FTP peer is running"))
        return Bench::exitCode();
    configure();

    {
        // Two accounts of a master file, half the rows each.
        const int rows = Bench::full() ? 500 : 50;
        QStringList lines{SupplierFiles::addressHeader()};
        // The first rows / 2 rows go to C111111 and the rest to C222222, so 50 rows give 25 to
        // each account.
        for (int i = 0; i < rows; ++i) {
            const QString account =
                i < rows / 2 ? QStringLiteral("C111111") : QStringLiteral("C222222");
            // The L code and the site name both carry i, so no two rows share either. The check
            // below counts stored keys, and duplicates would merge into one.
            lines << SupplierFiles::addressRow(account, QStringLiteral("Shop Ltd"),
                                               QStringLiteral("L%1").arg(i),
                                               QStringLiteral("Site %1").arg(i));
        }
        // Broken on purpose: the master file is not on the server (the normal run may have left
        // it on the shared peer).
        const QString master = root() + QStringLiteral("/Addresses/M1234567.txt");
        if (Bench::broken())
            QFile::remove(master);
        else
            SupplierFiles::write(master, lines);
        BusinessManager manager;
        const qint64 measured =
            Bench::timeIt([&] { manager.fetchAccountAddresses(QStringLiteral("M1234567")); });
        Bench::check(manager.error().isEmpty(), "the master file is stored");
        Utils::settings->beginGroup(QStringLiteral("busItems/C222222"));
        // Checking the second account shows that the fetch read on past the first one's rows. rows
        // - rows / 2 also stays right for an odd count.
        Bench::check(Utils::settings->childKeys().size() == rows - rows / 2,
                     "every row of the second account is stored");
        // Closes the group again; otherwise the lead time below would be stored and read inside
        // busItems/C222222.
        Utils::settings->endGroup();
        Bench::reportTime("fetchAccountAddresses (master file)", measured, 2000);
    }

    {
        const int rows = Bench::full() ? 20000 : 500;
        QString text =
            SupplierFiles::line({QStringLiteral("Item Number"), QStringLiteral("Description"),
                                 QStringLiteral("Lead Time")})
            + QStringLiteral("\r\n");
        // Each row has the lead time 12, so the check for 12 holds whichever row the fetch takes
        // it from.
        for (int i = 0; i < rows; ++i)
            text += SupplierFiles::line({QStringLiteral("X%1").arg(i),
                                         QStringLiteral("Louvred panel, painted"),
                                         QStringLiteral("12")})
                + QStringLiteral("\r\n");
        TestSupport::writeFile(root() + QStringLiteral("/Addresses/StockV2.txt"),
                               SupplierFiles::encode(text, SupplierFiles::EightBit));

        // Both bests start at the largest value, so the first round replaces them.
        qint64 floor = std::numeric_limits<qint64>::max();
        qint64 measured = floor;
        const int rounds = Bench::full() ? 3 : 1;
        for (int round = 0; round < rounds; ++round) {
            // The floor downloads the same file and parses all of it into a table, with nothing
            // stored. It alternates with the fetch, so a slow spell of the server touches both.
            floor = std::min(
                floor, Bench::timeIt([&] {
                    FileTransfer transfer;
                    QEventLoop loop;
                    QObject::connect(&transfer, &FileTransfer::finished, &loop, &QEventLoop::quit);
                    transfer.appendTransfer(
                        Peers::ftpUrl(peer, QStringLiteral("/Addresses/StockV2.txt")), xferGet);
                    // Blocks until the transfer reports its end, so the time covers the whole
                    // download.
                    loop.exec();
                    csvParser table;
                    table.loadData(QString::fromUtf8(transfer.reply()->readAll()), QString());
                    // The file has rows + 1 lines; the header is not counted among the table's
                    // rows.
                    Bench::check(table.rows.size() == rows, "the floor reads every row");
                }));
            // Clears the value from the round before, which would otherwise let a fetch that
            // stored nothing pass the check.
            Utils::settings->setValue(QStringLiteral("lead_time_i"), 0);
            BusinessManager manager;
            measured = std::min(measured, Bench::timeIt([&] { manager.fetchLeadTime(); }));
            Bench::check(Utils::settings->value(QStringLiteral("lead_time_i")).toInt() == 12,
                         "the lead time is stored");
        }
        Bench::reportTime("fetchLeadTime (stock file)", measured, 500);
        Bench::reportRatio("fetchLeadTime against a bare download", measured, floor, 1.5);
    }
    return Bench::exitCode();
}
