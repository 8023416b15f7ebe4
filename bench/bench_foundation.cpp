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
qint64 timeIt(const std::function<void()>& setup, const std::function<void()>& work)
{
    setup();
    return Bench::timeIt(work);
}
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
    Utils::init();
    const QString root = QDir::homePath() + QStringLiteral("/bench");
    // The broken run works in a data folder it cannot write.
    std::unique_ptr<TestSupport::UnwritableFolder> locked;
    if (Bench::broken())
        locked = std::make_unique<TestSupport::UnwritableFolder>(Utils::appDataFolder);

    {
        const int n = Bench::scaled(10000);
        const QString tmp = Utils::appDataFolder + QStringLiteral("/tmp");
        const qint64 floor =
            timeIt([&] { makeFiles(tmp, n); },
                   [&] {
                       for (const auto& e : fs::directory_iterator(tmp.toStdString()))
                           fs::remove(e.path());
                   });
        const qint64 measured = timeIt([&] { makeFiles(tmp, n); }, [] { Utils::init(); });
        Bench::check(QDir(tmp).entryList(QDir::Files).isEmpty(), "Utils::init empties tmp");
        Bench::reportRatio("Utils::init with files in tmp", measured, floor, 2.0);
    }
    {
        const int n = Bench::scaled(5000);
        const QString dir = root + QStringLiteral("/scan");
        makeFiles(dir, n);
        const qint64 floor =
            timeIt([] {},
                   [&] {
                       std::vector<std::string> names;
                       for (const auto& e : fs::directory_iterator(dir.toStdString()))
                           names.push_back(e.path().filename().string());
                       std::sort(names.begin(), names.end(),
                                 [](const std::string& a, const std::string& b) {
                                     return QString::compare(QString::fromStdString(a),
                                                             QString::fromStdString(b),
                                                             Qt::CaseInsensitive)
                                         < 0;
                                 });
                   });
        QStringList names;
        const qint64 measured =
            timeIt([] {}, [&] { names = Utils::scanDir(dir, Utils::ScanFiles); });
        Bench::check(names.size() == n, "scanDir lists every file");
        Bench::reportRatio("scanDir", measured, floor, 3.0);
    }
    {
        const int n = Bench::scaled(1000);
        const QByteArray content(50 * 1024, 'o');
        const QString from = Utils::ordersFolder + QStringLiteral("post");
        const QString to = Utils::ordersFolder + QStringLiteral("posted");
        const QString plainTo = root + QStringLiteral("/movedTo");
        const QString plainBackup = root + QStringLiteral("/backup");
        const qint64 floor = timeIt(
            [&] {
                makeFiles(from, n, content);
                QDir().mkpath(plainTo);
                QDir().mkpath(plainBackup);
            },
            [&] {
                for (int i = 0; i < n; ++i) {
                    const std::string name = "f" + std::to_string(i) + ".txt";
                    const fs::path src = fs::path(from.toStdString()) / name;
                    // Error codes, not exceptions: a failure here is reported by the checks.
                    std::error_code ec;
                    fs::copy_file(src, fs::path(plainBackup.toStdString()) / name,
                                  fs::copy_options::overwrite_existing, ec);
                    const fs::path dst = fs::path(plainTo.toStdString()) / name;
                    fs::rename(src, dst, ec);
                    fs::last_write_time(dst, fs::file_time_type::clock::now(), ec);
                }
            });
        int moved = 0;
        const qint64 measured =
            timeIt([&] { makeFiles(from, n, content); },
                   [&] {
                       for (int i = 0; i < n; ++i) {
                           const QString name = QStringLiteral("/f%1.txt").arg(i);
                           moved += Utils::moveFile(from + name, to + name, true);
                       }
                   });
        Bench::check(moved == n && QDir(to).entryList(QDir::Files).size() >= n,
                     "moveFile moves every file");
        Bench::reportRatio("moveFile with backup", measured, floor, 2.0);
    }
    {
        const int folders = Bench::scaled(500);
        const int perFolder = 40;
        const QString tree = root + QStringLiteral("/tree");
        auto build = [&] {
            for (int d = 0; d < folders; ++d)
                makeFiles(tree + QStringLiteral("/d%1").arg(d), perFolder);
        };
        const qint64 floor = timeIt(build, [&] { fs::remove_all(tree.toStdString()); });
        bool removed = false;
        const qint64 measured = timeIt(build, [&] { removed = Utils::removeDir(tree); });
        Bench::check(removed && !QFileInfo::exists(tree), "removeDir removes the tree");
        Bench::reportRatio("removeDir", measured, floor, 2.0);
    }
    {
        const int keys = Bench::scaled(2000);
        const int calls = Bench::scaled(100000);
        for (int k = 0; k < keys; ++k)
            Utils::settings->setValue(QStringLiteral("bench/k%1").arg(k), k);
        QSettings& plain = *Utils::settings;
        std::vector<QString> names;
        for (int k = 0; k < keys; ++k)
            names.push_back(QStringLiteral("bench/k%1").arg(k));
        const qint64 floor = timeIt([] {},
                                    [&] {
                                        for (int i = 0; i < calls; ++i)
                                            (void)plain.QSettings::value(names[size_t(i % keys)]);
                                    });
        qint64 sum = 0;
        const qint64 measured =
            timeIt([] {},
                   [&] {
                       for (int i = 0; i < calls; ++i)
                           sum += Utils::settings->value(names[size_t(i % keys)]).toLongLong();
                   });
        qint64 expected = 0;
        for (int i = 0; i < calls; ++i)
            expected += i % keys;
        Bench::check(sum == expected, "appSettings::value reads every value");
        Bench::reportRatio("appSettings::value", measured, floor, 2.0);
    }
    return Bench::exitCode();
}
