#include "foundation/csvparser.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <QVector>

#include <vector>

namespace {
// Splits at every LF and CR, dropping empty pieces, so LF, CR LF and CR files read alike.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    const QChar* data = text.constData();
    const int n = text.size();
    int start = 0;
    for (int i = 0; i <= n; ++i) {
        if (i == n || data[i] == QLatin1Char('\n') || data[i] == QLatin1Char('\r')) {
            if (i > start)
                lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

// Appends each cell the first time it is seen. Open addressing over pointers to the table's own
// cells (which outlive it): a QSet spent most of its time allocating a node per cell.
class DistinctCells
{
public:
    explicit DistinctCells(QStringList& out) : m_out(out), m_seed(uint(qGlobalQHashSeed())) {}

    void add(const QString& cell)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        if (place(m_slots, &cell)) {
            ++m_used;
            m_out.append(cell);
        }
    }

private:
    bool place(std::vector<const QString*>& buckets, const QString* cell) const
    {
        const size_t mask = buckets.size() - 1;
        for (size_t i = qHash(QStringView(*cell), m_seed) & mask;; i = (i + 1) & mask) {
            if (!buckets[i]) {
                buckets[i] = cell;
                return true;
            }
            if (*buckets[i] == *cell)
                return false;
        }
    }

    void grow()
    {
        std::vector<const QString*> bigger(m_slots.size() * 2, nullptr);
        for (const QString* cell : m_slots) {
            if (cell)
                place(bigger, cell);
        }
        m_slots.swap(bigger);
    }

    QStringList& m_out;
    const uint m_seed;
    std::vector<const QString*> m_slots = std::vector<const QString*>(64, nullptr);
    size_t m_used = 0;
};
}

csvParser::csvParser(const QString& name)
{
    const QString path =
        name.endsWith(QLatin1String(".csv")) ? name : name + QStringLiteral(".csv");
    QFile file(path);
    // No text mode: line ends reach the splitter as stored.
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << QStringLiteral("Failed to open csv file: ") + name
                              << file.errorString();
        return;
    }
    if (file.size() > maxBytes) {
        _refuse(path, QStringLiteral("the file is over %1 bytes").arg(maxBytes));
        return;
    }
    QTextStream in(&file);
    // Catalogue files are UTF-8 whatever the locale; a byte-order mark still wins.
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    const QString text = in.readAll();
    file.close();
    if (text.size() <= 1)
        qCritical().noquote() << QStringLiteral("csv file: ") + name
                + QStringLiteral(" is empty or invalid");
    loadData(text, path);
}

void csvParser::loadData(const QString& text, const QString& name)
{
    fileName = name;
    header.clear();
    rows.clear();
    const QStringList lines = splitLines(text);
    if (lines.size() < 2) {
        qCritical().noquote() << QStringLiteral("format error in csv file: ") + fileName;
        return;
    }
    // The header has no quote handling: a quoted name keeps its quotes.
    const QStringList names = lines.first().split(QLatin1Char(','));
    QStringList h;
    h.reserve(names.size());
    for (const QString& cell : names)
        h.append(cell.simplified().toLower());
    // Every row is padded to the header's width: count the cells before holding them.
    const QString tooMany = QStringLiteral("over %1 cells").arg(maxCells);
    qint64 cells = qint64(h.size()) * lines.size();
    if (text.size() > maxBytes || cells > maxCells) {
        _refuse(name,
                text.size() > maxBytes ? QStringLiteral("over %1 bytes").arg(maxBytes) : tooMany);
        return;
    }
    QList<QStringList> table;
    table.reserve(lines.size() - 1);
    for (int i = 1; i < lines.size(); ++i) {
        QStringList row = _split(lines.at(i));
        if (row.size() > h.size()) {
            cells += row.size() - h.size();
            if (cells > maxCells) {
                _refuse(name, tooMany);
                return;
            }
        }
        while (row.size() < h.size())
            row.append(QString());
        table.append(row);
    }
    header = h;
    rows = table;
}

void csvParser::_refuse(const QString& name, const QString& reason)
{
    qCritical().noquote() << QStringLiteral("Refused csv file: ") + name + QStringLiteral(", ")
            + reason;
    header.clear();
    rows.clear();
}

QStringList csvParser::_split(const QString& line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    const QChar* data = line.constData();
    const int n = line.size();
    int segment = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c == QLatin1Char('"')) {
            cell.append(data + segment, i - segment);
            quoted = !quoted;
            segment = i + 1;
        } else if (c == QLatin1Char(',') && !quoted) {
            cell.append(data + segment, i - segment);
            cells.append(cell);
            cell.clear();
            segment = i + 1;
        }
    }
    cell.append(data + segment, n - segment);
    cells.append(cell);
    return cells;
}

QStringList csvParser::itemsInColumn(const QString& column) const
{
    const int c = header.indexOf(column.toLower());
    if (c < 0)
        return {};
    QStringList out;
    DistinctCells seen(out);
    for (const QStringList& row : rows) {
        if (c < row.size())
            seen.add(row.at(c));
    }
    return out;
}

QStringList csvParser::itemsWhere(const QString& column, const QString& value,
                                  const QString& resultColumn) const
{
    if (value.trimmed().isEmpty())
        return {};
    const int c = header.indexOf(column);
    const int r = header.indexOf(resultColumn);
    if (c < 0 || r < 0)
        return {};
    QStringList out;
    DistinctCells seen(out);
    for (const QStringList& row : rows) {
        if (c >= row.size() || r >= row.size() || row.at(c) != value)
            continue;
        const QString& cell = row.at(r);
        if (!cell.isEmpty())
            seen.add(cell);
    }
    return out;
}

QStringList csvParser::selectWhere(const QStringList& columns, const QStringList& whereColumns,
                                   const QStringList& whereValues) const
{
    QVector<int> wanted;
    wanted.reserve(columns.size());
    for (const QString& name : columns)
        wanted.append(header.indexOf(name));
    QVector<int> where;
    where.reserve(whereColumns.size());
    for (const QString& name : whereColumns) {
        const int c = header.indexOf(name);
        if (c < 0) {
            qCritical().noquote() << QStringLiteral("selectWhere. No such column: ") + name;
            return {};
        }
        where.append(c);
    }
    // No condition, or a value missing for one, matches nothing.
    if (where.isEmpty() || whereValues.size() < where.size())
        return {};
    for (const QStringList& row : rows) {
        bool match = true;
        for (int i = 0; i < where.size() && match; ++i) {
            const int c = where.at(i);
            match = c < row.size() && row.at(c) == whereValues.at(i);
        }
        if (!match)
            continue;
        QStringList out;
        out.reserve(wanted.size());
        for (const int c : wanted)
            out.append(c >= 0 && c < row.size() ? row.at(c) : QString());
        return out;
    }
    return {};
}

QString csvParser::getItem(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return QString();
    const QStringList& cells = rows.at(row);
    if (column < 0 || column >= cells.size())
        return QString();
    return cells.at(column);
}

QString csvParser::getItem(const QString& key, const QString& column) const
{
    const int c = header.indexOf(column);
    if (c < 0)
        return QString();
    for (int r = 0; r < rows.size(); ++r) {
        if (!rows.at(r).isEmpty() && rows.at(r).first() == key)
            return getItem(r, c);
    }
    return QString();
}

QStringList csvParser::getColumnValues(int column) const
{
    if (column < 0)
        return {};
    QStringList out;
    out.reserve(rows.size());
    for (const QStringList& row : rows) {
        if (column < row.size())
            out.append(row.at(column));
    }
    return out;
}

QStringList csvParser::getRowValues(int row) const
{
    if (row < 0 || row >= rows.size())
        return {};
    return rows.at(row);
}

QStringList csvParser::getItems(const QStringList& keys, const QStringList& columns) const
{
    for (const QStringList& row : rows) {
        if (row.size() < keys.size())
            continue;
        bool match = true;
        for (int i = 0; i < keys.size() && match; ++i)
            match = row.at(i) == keys.at(i);
        if (!match)
            continue;
        QStringList out;
        for (const QString& name : columns) {
            const int c = header.indexOf(name);
            if (c >= 0 && c < row.size())
                out.append(row.at(c));
        }
        return out;
    }
    return {};
}
