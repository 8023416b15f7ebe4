// Writes the demo cloud's seed into a new stack folder, with the application's own password
// digest, cipher and zip library: the objects of the object store (packages, the demo account),
// the supplier's FTP root, the pages and deployment.ini. Never installed.
//
// usage: vlo_demo_seed DIR KEY=VALUE...
// keys: catalogue (the fixture catalogue folder), vloIni (the account's st/vlo.ini), s3Port,
// mailPort, pagesPort, ftpPort, ftpUser, accountBucket, codesBucket, endpointHost,
// mailCredential, mailDomain; the FTP password comes in VLO_SEED_FTP_PASSWORD.
#include "cloud/accountpassword.h"
#include "foundation/simplecrypt.h"
#include "tests/support/supplierfiles.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSettings>

#include <cstdio>
#include <sys/stat.h>

namespace {

// kAccount names the account's folder in the bucket, and the password is stored there only as
// AccountPassword writes it. kCustomer names the supplier's address file and, with kBusiness,
// fills its rows.
const QString kAccount = QStringLiteral("demo@vesk.example");
const QString kPassword = QStringLiteral("demo1234");
const QString kCustomer = QStringLiteral("C123456");
const QString kBusiness = QStringLiteral("Demo Shutters Ltd");

QMap<QString, QString> g_args;

// An unknown key gives an empty string, which main treats as missing before any seeding starts.
QString arg(const QString& key)
{
    return g_args.value(key);
}

// The result is false in every case, so a caller can write "condition || fail(text)" and report
// and return in one expression.
bool fail(const QString& text)
{
    std::fprintf(stderr, "vlo_demo_seed: %s\n", qPrintable(text));
    return false;
}

// An unreadable file and an empty one give the same empty array; seedStore takes that as missing
// input.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below `folder`, its entry named relative to it, plus `extra` entries.
bool zipFolder(const QString& zipPath, const QString& folder,
               const QMap<QString, QByteArray>& extra = {})
{
    QMap<QString, QByteArray> entries;
    QDir base(folder);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        entries.insert(base.relativeFilePath(file), readAll(file));
    }
    // Inserted after the folder's files, so an extra entry replaces a file of the same name and
    // the archive holds each name once. The values.cfg that seedStore extends takes the place of
    // the catalogue's copy this way.
    for (auto e = extra.begin(); e != extra.end(); ++e)
        entries.insert(e.key(), e.value());
    if (entries.isEmpty())
        return fail(QStringLiteral("nothing to zip in ") + folder);
    // The bucket's folders need not exist yet; the first archive written there makes them.
    QDir().mkpath(QFileInfo(zipPath).absolutePath());
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdCreate))
        return fail(QStringLiteral("cannot write ") + zipPath);
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        QuaZipFile file(&zip);
        // A short write counts as a failure too, so a truncated entry cannot pass unnoticed.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(e.key()))
            || file.write(e.value()) != e.value().size())
            return fail(QStringLiteral("cannot add ") + e.key() + QStringLiteral(" to ") + zipPath);
        // A QuaZip archive takes one entry at a time, so this one is closed before the next opens.
        file.close();
    }
    // Closing writes the archive's central directory, so the error code is read only afterwards.
    zip.close();
    return zip.getZipError() == 0 || fail(QStringLiteral("cannot finish ") + zipPath);
}

bool write(const QString& path, const QByteArray& content)
{
    return TestSupport::writeFile(path, content) || fail(QStringLiteral("cannot write ") + path);
}

// Used for both the FTP password and the mail record. The output is binary: the callers turn it
// into Base64 or hex before it goes into a text file.
QByteArray encipher(quint64 key, const QByteArray& plain)
{
    SimpleCrypt crypt(key);
    crypt.setIntegrity(SimpleCrypt::Sha1Check);
    return crypt.encryptToByteArray(plain);
}

// Lays the object store out as plain folders, seed/s3/<bucket>/<object name>, and stops at the
// first step that fails. The key has to be the one writeDeployment records.
bool seedStore(const QString& dir, quint64 key)
{
    const QString catalogue = arg(QStringLiteral("catalogue"));
    const QString bucket = dir + QStringLiteral("/seed/s3/") + arg(QStringLiteral("accountBucket"));
    // The codes bucket gets no objects, only its folder.
    QDir().mkpath(dir + QStringLiteral("/seed/s3/") + arg(QStringLiteral("codesBucket")));

    if (!zipFolder(bucket + QStringLiteral("/0_cfg/V3VeskData.zip"),
                   catalogue + QStringLiteral("/V3VeskData")))
        return false;
    const QByteArray ftpPassword = qgetenv("VLO_SEED_FTP_PASSWORD");
    if (ftpPassword.isEmpty())
        return fail(QStringLiteral("VLO_SEED_FTP_PASSWORD is not set"));
    // The password is enciphered under the demo's key, which the application finds in
    // deployment.ini; Base64 keeps it on one line.
    const QByteArray edi = "[General]\nediEnabled=1\nediRemote=Varlo Shutters EDI\n"
                           "ediAddress=127.0.0.1\nediScheme=ftp\nediUserName="
        + arg(QStringLiteral("ftpUser")).toUtf8()
        + "\nediUserPass=" + encipher(key, ftpPassword).toBase64() + "\n";
    QByteArray values = readAll(catalogue + QStringLiteral("/VeskCfg/values.cfg"));
    if (values.isEmpty())
        return fail(QStringLiteral("no values.cfg in ") + catalogue);
    // Without a final newline the first added setting would run on into the catalogue's last line.
    if (!values.endsWith('\n'))
        values += '\n';
    // Without a delivery list the send choice can never be confirmed.
    values += "ordersemail=orders@supplier.example\nlist1_sl=Collect,Deliver\nshowPrices_b=yes\n"
              "saveins3_b=yes\nftpPort_i="
        + arg(QStringLiteral("ftpPort")).toUtf8() + "\n";
    if (!zipFolder(bucket + QStringLiteral("/0_cfg/VeskCfg.zip"),
                   catalogue + QStringLiteral("/VeskCfg"),
                   {{QStringLiteral("values.cfg"), values}, {QStringLiteral("edi.cfg"), edi}}))
        return false;
    // The running version: no update notice opens.
    if (!write(bucket + QStringLiteral("/0_cfg/un.ini"), "[General]\ncurrvers=1.7.7\n"))
        return false;

    const QString account = bucket + QLatin1Char('/') + kAccount;
    const QByteArray shared = readAll(arg(QStringLiteral("vloIni")));
    if (shared.isEmpty())
        return fail(QStringLiteral("no account settings in ") + arg(QStringLiteral("vloIni")));
    // The device counter starts at 1; the stack test reads 1 before the demo login and 2 after it.
    // The && chain leaves the later objects unwritten once one fails.
    return write(account + QStringLiteral("/enc"), AccountPassword::write(kPassword))
        && write(account + QStringLiteral("/nxtdev"), "1")
        && write(account + QStringLiteral("/st/vlo.ini"), shared);
}

bool seedSupplier(const QString& dir)
{
    const QString root = dir + QStringLiteral("/ftp");
    using namespace SupplierFiles;
    // Two delivery addresses of one customer, L1 and L2, under the header row. The file they go to
    // is named after the customer number.
    const QStringList addresses{
        addressHeader(),
        addressRow(kCustomer, kBusiness, QStringLiteral("L1"), kBusiness,
                   QStringLiteral("1 High Street"), QStringLiteral("Demoton"),
                   QStringLiteral("DE1 1AA"), QStringLiteral("1")),
        addressRow(kCustomer, kBusiness, QStringLiteral("L2"), QStringLiteral("Demo Warehouse"),
                   QStringLiteral("5 Mill Lane"), QStringLiteral("Demoton"),
                   QStringLiteral("DE1 2BB"), QStringLiteral("0")),
    };
    const QStringList stock{line({QStringLiteral("Item Number"), QStringLiteral("Lead Time")}),
                            line({QStringLiteral("X1"), QStringLiteral("6")})};
    // The two files differ in encoding: the addresses are UTF-16 little-endian with a byte order
    // mark, the stock list is eight-bit text.
    if (!SupplierFiles::write(root + QStringLiteral("/Addresses/") + kCustomer
                                  + QStringLiteral(".txt"),
                              addresses, Utf16LeBom)
        || !SupplierFiles::write(root + QStringLiteral("/Addresses/StockV2.txt"), stock, EightBit))
        return fail(QStringLiteral("cannot write the supplier's files in ") + root);
    // The orders folder starts empty; mkpath also succeeds when it is already there.
    return QDir().mkpath(root + QStringLiteral("/Orders"))
        || fail(QStringLiteral("cannot make ") + root + QStringLiteral("/Orders"));
}

bool seedPages(const QString& dir)
{
    // writeDeployment points connectivityUrl at the root of these pages and newsUrl at news.html,
    // so a renamed page has to be changed there as well.
    const QString pages = dir + QStringLiteral("/pages");
    return write(pages + QStringLiteral("/index.html"),
                 "<html><body>The demo cloud is up.</body></html>\n")
        && write(pages + QStringLiteral("/news.html"),
                 "<html><body><h1>Demo news</h1><p>Nothing new in the demo.</p></body></html>\n");
}

bool writeDeployment(const QString& dir, quint64 key)
{
    const QString path = dir + QStringLiteral("/deployment.ini");
    const QString pages = QStringLiteral("http://127.0.0.1:") + arg(QStringLiteral("pagesPort"));
    const QByteArray record = "S3RVER,S3RVER," + arg(QStringLiteral("mailCredential")).toUtf8();
    const QString domain = arg(QStringLiteral("mailDomain"));
    // Made private before anything secret goes in.
    const mode_t old = umask(077);
    {
        // The block ends the settings object before the umask is restored, so whatever it writes,
        // even on destruction, happens under the private mask. A new file asked for with mode 0666
        // comes out as 0600.
        QSettings ini(path, QSettings::IniFormat);
        // Drops the keys of an existing file, so none from an earlier run stay behind.
        ini.clear();
        // Padded to 16 hex digits after the prefix: a key of 255 is written as 0x00000000000000ff.
        ini.setValue(QStringLiteral("cipherKey"),
                     QStringLiteral("0x%1").arg(key, 16, 16, QLatin1Char('0')));
        ini.setValue(QStringLiteral("credentials"),
                     QString::fromLatin1(encipher(key, record).toHex()));
        ini.setValue(QStringLiteral("cloud/accountBucket"), arg(QStringLiteral("accountBucket")));
        ini.setValue(QStringLiteral("cloud/codesBucket"), arg(QStringLiteral("codesBucket")));
        ini.setValue(QStringLiteral("cloud/endpoint"),
                     arg(QStringLiteral("endpointHost")) + QLatin1Char(':')
                         + arg(QStringLiteral("s3Port")));
        ini.setValue(QStringLiteral("cloud/connectivityUrl"), pages + QStringLiteral("/"));
        ini.setValue(QStringLiteral("cloud/newsUrl"), pages + QStringLiteral("/news.html"));
        ini.setValue(QStringLiteral("mail/apiHost"),
                     QStringLiteral("localhost:") + arg(QStringLiteral("mailPort")));
        ini.setValue(QStringLiteral("mail/domain"), domain);
        ini.setValue(QStringLiteral("mail/noReplySender"), QStringLiteral("no-reply@") + domain);
        ini.setValue(QStringLiteral("mail/noticeSender"), QStringLiteral("notice@") + domain);
        ini.setValue(QStringLiteral("mail/supportAddress"), QStringLiteral("support@") + domain);
        ini.setValue(QStringLiteral("mail/supportSender"), QStringLiteral("logs@") + domain);
        // Forces the write now; status() could not report a failed write before it.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            // The early return has to restore the mask too, as it belongs to the whole process.
            umask(old);
            return fail(QStringLiteral("cannot write ") + path);
        }
    }
    umask(old);
    // The umask affects only files being created; this also narrows the rights of a deployment.ini
    // that was there before. The stack test requires that group and others have no access.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)
        || fail(QStringLiteral("cannot make ") + path + QStringLiteral(" private"));
}

}

// Exits with 2 for bad arguments, before anything is written, with 1 when seeding fails and with 0
// when the folder is complete.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: vlo_demo_seed DIR KEY=VALUE...\n");
        return 2;
    }
    for (const QString& a : args.mid(1)) {
        const int at = a.indexOf(QLatin1Char('='));
        // Refuses both a missing "=" (-1) and an empty key (0). The split is at the first "=", so
        // ftpUser=a=b gives the key ftpUser and the value a=b.
        if (at <= 0) {
            std::fprintf(stderr, "vlo_demo_seed: not KEY=VALUE: %s\n", qPrintable(a));
            return 2;
        }
        g_args.insert(a.left(at), a.mid(at + 1));
    }
    for (const char* key :
         {"catalogue", "vloIni", "s3Port", "mailPort", "pagesPort", "ftpPort", "ftpUser",
          "accountBucket", "codesBucket", "endpointHost", "mailCredential", "mailDomain"}) {
        // A key given with an empty value counts as missing.
        if (arg(QLatin1String(key)).isEmpty()) {
            std::fprintf(stderr, "vlo_demo_seed: %s is missing\n", key);
            return 2;
        }
    }
    const QString dir = QDir(args.first()).absolutePath();
    // The demo's own key, made once with the folder; never built in.
    quint64 key = 0;
    // A draw of 0 is thrown away, so the key is never zero.
    while (key == 0)
        key = QRandomGenerator::system()->generate64();
    // One key serves both ends: the FTP password in the package can be read back only with the key
    // in deployment.ini. That file comes last, so a failed earlier step does not write it.
    const bool ok =
        seedStore(dir, key) && seedSupplier(dir) && seedPages(dir) && writeDeployment(dir, key);
    return ok ? 0 : 1;
}
