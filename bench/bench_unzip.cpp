// Times unpacking a data package against a bare copy loop over the same zip that replaces the
// copy before it, and the memory the unpacking adds (entries are streamed). Smoke run by default
// (1/100 of the sizes, no target check); VLO_BENCH_FULL=1 runs the full sizes and fails over
// target.
#include "bench/benchsupport.h"
#include "cloud/cloudcomms.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const kName = "V3VeskData";

// Many small CSV-like files and a few large ones, about `total` bytes in `entries` entries;
// the bytes written, or -1.
qint64 writeZip(const QString& path, int entries, qint64 total)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return -1;
    const int large = 8;
    const qint64 largeSize = total / 10; // 20 MiB each at full size
    const qint64 smallSize = (total - large * largeSize) / std::max(1, entries - large);
    qint64 all = 0;
    QByteArray row = "600,900,120.50,Shutter,white\n";
    for (int i = 0; i < entries; ++i) {
        const qint64 size = i < large ? largeSize : smallSize;
        QuaZipFile out(&zip);
        const QString name = QStringLiteral("Products/P%1/table%2.csv").arg(i % 50).arg(i);
        if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return -1;
        qint64 written = 0;
        int n = 0;
        while (written < size) {
            const QByteArray line = row + QByteArray::number(n++) + '\n';
            const qint64 chunk = std::min<qint64>(line.size(), size - written);
            if (out.write(line.constData(), chunk) != chunk)
                return -1;
            written += chunk;
        }
        out.close();
        if (out.getZipError() != ZIP_OK)
            return -1;
        all += written;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK ? all : -1;
}

// The floor: every entry copied to a file, with no checks, no caps and no swap.
void bareUnzip(const QString& zipPath, const QString& target)
{
    QuaZip zip(zipPath);
    zip.open(QuaZip::mdUnzip);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        QuaZipFile in(&zip);
        in.open(QIODevice::ReadOnly);
        const QString path = target + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        for (qint64 n; (n = in.read(buffer.data(), buffer.size())) > 0;)
            out.write(buffer.constData(), n);
    }
}

qint64 folderBytes(const QString& folder)
{
    qint64 total = 0;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : files)
        total += f.isDir() ? folderBytes(f.absoluteFilePath()) : f.size();
    return total;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    TestSupport::initApplicationFolders();

    const int entries = int(Bench::scaled(5000));
    const qint64 total = Bench::scaled(200LL * 1024 * 1024);
    const QString source = Utils::appDataFolder + QStringLiteral("/bench-source.zip");
    const QString zipPath = Utils::appDataFolder + QLatin1Char('/') + kName + ".zip";
    const QString target = Utils::appDataFolder + QLatin1Char('/') + kName;
    const QString floorTarget = Utils::appDataFolder + QStringLiteral("/floor");
    const qint64 bytes = writeZip(source, entries, total);
    if (!Bench::check(bytes > 0, "the benchmark zip was written"))
        return Bench::exitCode();

    CloudComms cloud(nullptr);
    bool unpacked = true;
    auto setup = [&] {
        QFile::remove(zipPath);
        QFile::copy(source, zipPath);
    };
    auto measured = [&] {
        // The self-test: a lowered cap refuses the package, which the check below catches.
        if (Bench::broken())
            cloud.setUnzipLimits(1, entries);
        unpacked = cloud.unzip(QString::fromLatin1(kName), zipPath) && unpacked;
    };
    // A package replaces the one before it, whose files go: the floor's copy goes too.
    auto floor = [&] {
        std::error_code ec;
        fs::remove_all(fs::path(QFile::encodeName(floorTarget).toStdString()), ec);
        bareUnzip(source, floorTarget);
    };

    const Bench::Pair times = Bench::bestPair(Bench::rounds(), measured, floor, setup);
    Bench::check(unpacked, "the package unpacked");
    Bench::check(folderBytes(target) == bytes, "every byte of the package arrived");
    Bench::reportRatio("unzip", times.measured, times.floor, 1.5);

    setup();
    const qint64 grown = Bench::memoryOf(measured);
    std::printf("%-40s %10.1f MB  target %.1f MB\n", "unzip peak memory growth", grown / 1e6,
                32.0 * 1024 * 1024 / 1e6);
    Bench::overTarget(grown > 32LL * 1024 * 1024);
    return Bench::exitCode();
}
