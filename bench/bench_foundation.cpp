// Times the folder and settings helpers against plain floors measured in the same run.
// Smoke run by default (1/100 of the sizes, no target check); VLO_BENCH_FULL=1 runs the full
// sizes and fails when a helper is slower than its target multiple of the floor.
#include "bench/benchsupport.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Writes n files named f0.txt to f(n-1).txt, making the folder first. The names are the same on
// each call, so calling it again overwrites what is there and brings back any file a timed run
// took away.
void makeFiles(const QString& dir, int n, const QByteArray& content = "x")
{
    QDir().mkpath(dir);
    for (int i = 0; i < n; ++i) {
        QFile f(dir + QStringLiteral("/f%1.txt").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    // The two names are set first because Qt builds its standard paths from them; the Utils
    // folders and settings are used below only after this call.
    Utils::init();
    const QString root = QDir::homePath() + QStringLiteral("/bench");
    // The broken run works in a data folder it cannot write.
    std::unique_ptr<TestSupport::UnwritableFolder> locked;
    // The pointer is declared outside the if, so the lock object lives until main returns and
    // covers every block below.
    if (Bench::broken())
        locked = std::make_unique<TestSupport::UnwritableFolder>(Utils::appDataFolder);

    {
        // 10000 files in the full run, 100 in the smoke run.
        const int n = Bench::scaled(10000);
        const QString tmp = Utils::appDataFolder + QStringLiteral("/tmp");
        bool emptied = true;
        // Both sides empty tmp, so the last function fills it again, outside the timing; without
        // it a later run would time an empty folder.
        const Bench::Pair t = Bench::bestPair(
            Bench::rounds(),
            [&] {
                Utils::init();
                // One round that leaves a file keeps this false to the end. The listing is inside
                // the timed part, but costs little once the folder is empty.
                emptied = emptied && QDir(tmp).entryList(QDir::Files).isEmpty();
            },
            [&] {
                for (const auto& e : fs::directory_iterator(tmp.toStdString()))
                    fs::remove(e.path());
            },
            [&] { makeFiles(tmp, n); });
        Bench::check(emptied, "Utils::init empties tmp");
        Bench::reportRatio("Utils::init with files in tmp", t.measured, t.floor, 2.0);
    }
    {
        const int n = Bench::scaled(5000);
        const QString dir = root + QStringLiteral("/scan");
        // Made once, with no refill between rounds, since neither side changes the folder.
        makeFiles(dir, n);
        QStringList names;
        // The floor is a plain sorted listing of the names as the system gives them.
        const Bench::Pair t = Bench::bestPair(
            Bench::rounds(), [&] { names = Utils::scanDir(dir, Utils::ScanFiles); },
            [&] {
                std::vector<std::string> plain;
                for (const auto& e : fs::directory_iterator(dir.toStdString()))
                    plain.push_back(e.path().filename().string());
                std::sort(plain.begin(), plain.end());
            });
        Bench::check(names.size() == n, "scanDir lists every file");
        Bench::reportRatio("scanDir", t.measured, t.floor, 3.0);
    }
    {
        const int n = Bench::scaled(1000);
        const QByteArray content(50 * 1024, 'o');
        const QString from = Utils::ordersFolder + QStringLiteral("post");
        const QString to = Utils::ordersFolder + QStringLiteral("posted");
        const QString plainTo = root + QStringLiteral("/movedTo");
        const QString plainBackup = root + QStringLiteral("/backup");
        // Holds the lowest count of any round, so a single round that moves 999 of 1000 files
        // fails the check even if the others were complete.
        int moved = n;
        const Bench::Pair t = Bench::bestPair(
            Bench::rounds(),
            [&] {
                int count = 0;
                for (int i = 0; i < n; ++i) {
                    const QString name = QStringLiteral("/f%1.txt").arg(i);
                    count += Utils::moveFile(from + name, to + name, true);
                }
                moved = std::min(moved, count);
            },
            [&] {
                for (int i = 0; i < n; ++i) {
                    const std::string name = "f" + std::to_string(i) + ".txt";
                    const fs::path src = fs::path(from.toStdString()) / name;
                    // Error codes, not exceptions: a failure here is reported by the checks.
                    std::error_code ec;
                    // The copy comes before the rename, which takes the source away. Later rounds
                    // meet the backup of the round before; without overwriting, the copy would
                    // fail quietly into ec and the floor would do too little work.
                    fs::copy_file(src, fs::path(plainBackup.toStdString()) / name,
                                  fs::copy_options::overwrite_existing, ec);
                    const fs::path dst = fs::path(plainTo.toStdString()) / name;
                    fs::rename(src, dst, ec);
                    fs::last_write_time(dst, fs::file_time_type::clock::now(), ec);
                }
            },
            [&] {
                // Each side moves the files away, so they are written anew. The target folders are
                // made here because neither copy_file nor rename creates them.
                makeFiles(from, n, content);
                QDir().mkpath(to);
                QDir().mkpath(plainTo);
                QDir().mkpath(plainBackup);
            });
        Bench::check(moved == n && QDir(to).entryList(QDir::Files).size() >= n,
                     "moveFile moves every file");
        Bench::reportRatio("moveFile with backup", t.measured, t.floor, 2.0);
    }
    {
        const int folders = Bench::scaled(500);
        const int perFolder = 40;
        const QString tree = root + QStringLiteral("/tree");
        // 500 folders of 40 files make 20000 files in the full run; the smoke run has 5 folders
        // and 200 files.
        auto build = [&] {
            for (int d = 0; d < folders; ++d)
                makeFiles(tree + QStringLiteral("/d%1").arg(d), perFolder);
        };
        // The flag is tested last in the expression below, so removeDir still runs in every round
        // after a failure; tested first, it would skip the call and time nothing.
        bool removed = true;
        const Bench::Pair t = Bench::bestPair(
            Bench::rounds(),
            [&] { removed = Utils::removeDir(tree) && !QFileInfo::exists(tree) && removed; },
            [&] { fs::remove_all(tree.toStdString()); }, build);
        Bench::check(removed, "removeDir removes the tree");
        Bench::reportRatio("removeDir", t.measured, t.floor, 2.0);
    }
    {
        const int keys = Bench::scaled(2000);
        const int calls = Bench::scaled(100000);
        for (int k = 0; k < keys; ++k)
            Utils::settings->setValue(QStringLiteral("bench/k%1").arg(k), k);
        // The floor reads the same settings object, but the qualified call below goes straight to
        // the QSettings version of value.
        QSettings& plain = *Utils::settings;
        // Key names are built beforehand, so neither side's time includes formatting them.
        std::vector<QString> names;
        for (int k = 0; k < keys; ++k)
            names.push_back(QStringLiteral("bench/k%1").arg(k));
        qint64 sum = 0;
        const Bench::Pair t = Bench::bestPair(
            Bench::rounds(),
            [&] {
                // Reset each round, so the check sees the sum of the last round alone.
                sum = 0;
                for (int i = 0; i < calls; ++i)
                    sum += Utils::settings->value(names[size_t(i % keys)]).toLongLong();
            },
            [&] {
                for (int i = 0; i < calls; ++i)
                    (void)plain.QSettings::value(names[size_t(i % keys)]);
            });
        // Key k holds the number k, so the sum is known: in the smoke run 20 keys add up to 190
        // and are read 50 times each, giving 9500.
        qint64 expected = 0;
        for (int i = 0; i < calls; ++i)
            expected += i % keys;
        Bench::check(sum == expected, "appSettings::value reads every value");
        Bench::reportRatio("appSettings::value", t.measured, t.floor, 2.0);
    }
    // A failed check above does not stop the run; the remaining blocks are still timed and
    // reported.
    return Bench::exitCode();
}
