#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One CSV table of the catalogue, read whole: a header of lower-cased, simplified column names
// and rows of untrimmed cells. A missing or unusable table answers every query empty.
class csvParser
{
public:
    csvParser() = default;
    // ".csv" is appended when the name lacks it.
    explicit csvParser(const QString& name);

    void loadData(const QString& text, const QString& name);

    // The distinct cells of a column, first occurrences in row order; the name is lower-cased.
    QStringList itemsInColumn(const QString& column) const;
    // The distinct non-empty resultColumn cells of the rows whose column cell equals value.
    QStringList itemsWhere(const QString& column, const QString& value,
                           const QString& resultColumn) const;
    // The requested cells of the first row matching every condition, or an empty list.
    QStringList selectWhere(const QStringList& columns, const QStringList& whereColumns,
                            const QStringList& whereValues) const;
    QString getItem(int row, int column) const;
    // The cell of the first row whose first cell is key.
    QString getItem(const QString& key, const QString& column) const;
    QStringList getColumnValues(int column) const;
    QStringList getRowValues(int row) const;
    QStringList getItems(const QStringList& keys, const QStringList& columns) const;

    static QStringList _split(const QString& line);

    // A table is held about 25 times its size: larger ones are refused, loading nothing.
    static constexpr qint64 maxBytes = 32 * 1024 * 1024;
    static constexpr qint64 maxCells = 4000000; // padded to the header's width, header included

    QString fileName;
    QList<QStringList> rows;
    QStringList header;

private:
    void _refuse(const QString& name, const QString& reason);
};
