// Times the CSV table reader: loading a range table against the floor of reading it, decoding it
// as UTF-8 and splitting it into lines, and a selectWhere that matches the last row. Smoke run
// by default (a tenth of the rows, no target check); VLO_BENCH_FULL=1 runs 5000 rows x 12
// columns and fails when over target. The broken run's table has a wrong cell.
#include "bench/benchsupport.h"
#include "foundation/csvparser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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
    const int rows = Bench::full() ? 5000 : 500;
    const int columns = 12;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.csv"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeTable(rows, columns)) < 0) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    int floorLines = 0;
    csvParser parser;
    const Bench::Pair t = Bench::bestPair(
        std::max(5, Bench::rounds()), [&] { parser = csvParser(path); },
        [&] {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return;
            const QString text = QString::fromUtf8(f.readAll());
            floorLines = text.splitRef(QLatin1Char('\n')).size();
        });
    const qint64 load = t.measured;
    const qint64 floor = t.floor;
    Bench::check(floorLines == rows + 2, "lines read by the floor");
    Bench::check(parser.rows.size() == rows && parser.header.size() == columns, "table shape");
    Bench::check(parser.getItem(0, 3) == QLatin1String("note 0, quoted"), "quoted cell");

    const QString last = QStringLiteral("r%1c0").arg(rows - 1);
    QStringList found;
    const qint64 select = Bench::best(21, [&] {
        found = parser.selectWhere({QStringLiteral("column 5"), QStringLiteral("column 11")},
                                   {QStringLiteral("column 0")}, {last});
    });
    Bench::check(found.value(1) == QStringLiteral("r%1c11").arg(rows - 1), "selectWhere result");

    std::printf("table of %d x %d\n", rows, columns);
    Bench::reportRatio("csvParser load", load, floor, 3.0);
    Bench::reportTime("selectWhere on the last row", select, 0.5);
    return Bench::exitCode();
}
