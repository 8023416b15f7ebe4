// Times the CSV table reader: loading a range table against a plain read-and-split floor, and
// a selectWhere that matches the last row. Smoke run by default (a tenth of the rows, no target
// check); VLO_BENCH_FULL=1 runs 2000 rows x 20 columns and fails when over target.
#include "bench/benchsupport.h"
#include "foundation/csvparser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
QByteArray makeTable(int rows, int columns)
{
    QByteArray out;
    for (int c = 0; c < columns; ++c)
        out += (c ? "," : "") + QByteArray("Column ") + QByteArray::number(c);
    out += "\r\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += ',';
            if (c == 3)
                out += "\"note " + QByteArray::number(r)
                    + (Bench::broken() ? ". quoted\"" : ", quoted\"");
            else
                out += "r" + QByteArray::number(r) + "c" + QByteArray::number(c);
        }
        out += "\r\n";
    }
    return out;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = Bench::full() ? 2000 : 200;
    const int columns = 20;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.csv"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeTable(rows, columns)) < 0) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    int floorCells = 0;
    const qint64 floor = Bench::best(7, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QTextStream in(&f);
        const QStringList lines = in.readAll().split(QLatin1Char('\n'));
        floorCells = 0;
        for (const QString& line : lines)
            floorCells += line.split(QLatin1Char(',')).size();
    });
    csvParser parser;
    const qint64 load = Bench::best(7, [&] { parser = csvParser(path); });
    Bench::check(parser.rows.size() == rows && parser.header.size() == columns, "table shape");
    Bench::check(parser.getItem(0, 3) == QLatin1String("note 0, quoted"), "quoted cell");

    const QString last = QStringLiteral("r%1c0").arg(rows - 1);
    QStringList found;
    const qint64 select = Bench::best(21, [&] {
        found = parser.selectWhere({QStringLiteral("column 5"), QStringLiteral("column 19")},
                                   {QStringLiteral("column 0")}, {last});
    });
    Bench::check(found.value(1) == QStringLiteral("r%1c19").arg(rows - 1), "selectWhere result");

    const double ratio = double(load) / double(floor);
    std::printf("csvParser load %d x %d: %.3f ms, floor %.3f ms (%d cells), ratio %.2f, "
                "target 3.0\n",
                rows, columns, load / 1e6, floor / 1e6, floorCells, ratio);
    std::printf("selectWhere on the last row: %.3f ms, target 0.5 ms\n", select / 1e6);
    if (Bench::full() && ratio > 3.0) {
        std::printf("  OVER TARGET: load\n");
        ++Bench::failures();
    }
    if (Bench::full() && select > 500000) {
        std::printf("  OVER TARGET: selectWhere\n");
        ++Bench::failures();
    }
    return Bench::exitCode();
}
