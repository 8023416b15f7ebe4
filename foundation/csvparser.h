#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <vector>

// The rows of a table: every cell's text in one buffer with the offsets where each cell ends,
// so a table costs a few bytes per cell rather than a heap string each. A row reads as padded
// with empty cells to the header's width; a longer row keeps its extra cells.
class csvRows
{
public:
    int size() const { return int(m_rowFirst.size()) - 1; }
    int count() const { return size(); }
    bool isEmpty() const { return size() <= 0; }
    // The row's cells, or an empty list outside the rows.
    QStringList at(int row) const;

    int cellCount(int row) const
    {
        return std::max(m_width, m_rowFirst[size_t(row) + 1] - m_rowFirst[size_t(row)]);
    }
    // A cell inside the row's padded width; a padding cell is empty.
    QStringView cell(int row, int column) const
    {
        const int first = m_rowFirst[size_t(row)];
        const int k = first + column;
        if (k >= m_rowFirst[size_t(row) + 1])
            return QStringView();
        const int start = k == 0 ? 0 : m_cellEnd[size_t(k) - 1];
        return QStringView(m_text.constData() + start, m_cellEnd[size_t(k)] - start);
    }
    // Empty cells come out null, as the table always gave them.
    static QString text(QStringView cell) { return cell.isEmpty() ? QString() : cell.toString(); }

    void clear();

private:
    friend class csvParser;

    QString m_text;
    std::vector<int> m_cellEnd;
    std::vector<int> m_rowFirst = std::vector<int>(1, 0); // one past the end: the cells' count
    int m_width = 0;
};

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

    // Caps on what a table may take, whatever its layout: larger ones are refused, loading
    // nothing.
    static constexpr qint64 maxBytes = 32 * 1024 * 1024;
    static constexpr qint64 maxCells = 4000000; // padded to the header's width, header included

    QString fileName;
    csvRows rows;
    QStringList header;

private:
    void _load(QString text, const QString& name);
    void _refuse(const QString& name, const QString& reason);
};
