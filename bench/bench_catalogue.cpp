// Times the catalogue selection on a generated catalogue against bare table parsing in the same
// run. Smoke run by default (small sizes, no target check); VLO_BENCH_FULL=1 runs the full sizes
// and fails when an operation is slower than its target multiple of the floor.
#include "bench/benchsupport.h"
#include "foundation/csvparser.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The broken run has no catalogue at all.
void write(const QString& path, const QByteArray& text)
{
    if (Bench::broken())
        return;
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
    Utils::init();
    const QString product = QStringLiteral("Bench Product");
    const QString dir = Utils::productFolder + QLatin1Char('/') + product;

    const int ranges = Bench::full() ? 500 : 5;
    const int colours = 10;
    QByteArray table = "Range,Colour,Band,Max Width,Min Width,Max Drop,Type Code,Fabric Code\n";
    for (int r = 0; r < ranges; ++r)
        for (int c = 0; c < colours; ++c)
            table += QStringLiteral("Range %1,Colour %2,A,1800,200,3000,T%1,F%2\n")
                         .arg(r)
                         .arg(c)
                         .toUtf8();
    write(dir + QStringLiteral("/Ranges/Big.csv"), table);

    const int groups = Bench::full() ? 30 : 3;
    const int options = 20;
    QByteArray info = "Group,Multiple,Required,Notes\n";
    for (int g = 0; g < groups; ++g) {
        info +=
            QStringLiteral("Group %1,No,%2,Notes %1\n").arg(g).arg(g % 2 ? "Yes" : "No").toUtf8();
        QByteArray t = "Extra,Code,Pricing A,Cost A,Pricing B,Cost B\n";
        for (int o = 0; o < options; ++o)
            t += QStringLiteral("Option %1,%2C%1,Fixed,%1,,\n")
                     .arg(o)
                     .arg(o == 0 ? "+" : "")
                     .toUtf8();
        write(dir + QStringLiteral("/Extras/Group %1.csv").arg(g), t);
    }
    write(dir + QStringLiteral("/Extras/_info.csv"), info);

    VeskOrder order;
    {
        auto* item = new VeskOrderItem(&order);
        item->set_bl_product(product);
        item->set_bl_range(QStringLiteral("Range %1").arg(ranges / 2));
        order.setCurrentOrderItem(item);
        const QString path = dir + QStringLiteral("/Ranges/Big");
        // Under a millisecond as well: best of 25 rounds, as below.
        const Bench::Pair t = Bench::bestPair(
            Bench::rounds() * 5,
            [&] {
                order.loadRanges(QStringLiteral("Big"));
                order.loadColours(item->bl_range());
            },
            [&] { csvParser parsed(path); });
        Bench::reportRatio("loadRanges + loadColours", t.measured, t.floor, 2.0);
    }
    {
        const QString extras = dir + QStringLiteral("/Extras/");
        const std::string extrasPath = QFile::encodeName(extras).toStdString();
        VeskOrderItem* item = nullptr;
        int built = groups;
        int listed = groups + 1;
        // Each timed call starts from a new item; the one before is checked and let go.
        auto release = [&] {
            if (!item)
                return;
            order.setCurrentOrderItem(nullptr);
            delete item;
            item = nullptr;
        };
        // A figure under a millisecond, mostly small reads: five rounds leave it to one pause.
        const Bench::Pair t = Bench::bestPair(
            Bench::rounds() * 5,
            [&] {
                order.loadOptions();
                built = std::min(built, item->optionsModel()->count());
            },
            [&] {
                // The floor finds the tables as the work must, by listing the folder (names as
                // the system gives them), then parses each.
                std::vector<std::string> names;
                for (const auto& e : fs::directory_iterator(extrasPath))
                    names.push_back(e.path().filename().string());
                csvParser i(extras + QStringLiteral("_info"));
                for (int g = 0; g < groups; ++g)
                    csvParser t(extras + QStringLiteral("Group %1").arg(g));
                listed = std::min(listed, int(names.size()));
            },
            [&] {
                release();
                item = new VeskOrderItem(&order);
                item->set_bl_product(product);
                order.setCurrentOrderItem(item);
            });
        release();
        Bench::check(built == groups, "loadOptions builds every option group");
        Bench::check(listed == groups + 1, "the floor lists every table");
        Bench::reportRatio("loadOptions of a new item", t.measured, t.floor, 1.5);
    }
    return Bench::exitCode();
}
