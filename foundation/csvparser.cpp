#include "foundation/csvparser.h"

#include <QDebug>
#include <QFile>
#include <QTextCodec>
#include <QVector>

namespace {
// Appends each cell the first time it is seen. Open addressing over the cells' views into the
// table (which outlives it): a QSet spent most of its time allocating a node per cell.
class DistinctCells
{
public:
    explicit DistinctCells(QStringList& out) : m_out(out), m_seed(uint(qGlobalQHashSeed())) {}
    // Room for `cells` cells up front: an option table's column is read for every group.
    DistinctCells(QStringList& out, int cells) : DistinctCells(out)
    {
        size_t want = m_slots.size();
        while (want < size_t(cells + 1) * 2)
            want *= 2;
        m_slots.assign(want, 0);
        m_seen.reserve(size_t(cells));
        m_out.reserve(cells);
    }

    void add(QStringView cell)
    {
        if ((m_seen.size() + 1) * 2 > m_slots.size())
            grow();
        if (place(m_slots, cell, int(m_seen.size()))) {
            m_seen.push_back(cell);
            // Moved in: a copy and the temporary's release cost two atomic counts per cell.
            QString text = csvRows::text(cell);
            m_out.append(QString());
            m_out.last().swap(text);
        }
    }

private:
    // Slots hold an index into m_seen plus one; zero is free.
    bool place(std::vector<int>& table, QStringView cell, int index) const
    {
        const size_t mask = table.size() - 1;
        for (size_t i = qHash(cell, m_seed) & mask;; i = (i + 1) & mask) {
            if (!table[i]) {
                table[i] = index + 1;
                return true;
            }
            if (m_seen[size_t(table[i] - 1)] == cell)
                return false;
        }
    }

    void grow()
    {
        std::vector<int> bigger(m_slots.size() * 2, 0);
        for (size_t i = 0; i < m_seen.size(); ++i)
            place(bigger, m_seen[i], int(i));
        m_slots.swap(bigger);
    }

    QStringList& m_out;
    const uint m_seed;
    std::vector<int> m_slots = std::vector<int>(64, 0);
    std::vector<QStringView> m_seen;
};

inline bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}
}

QStringList csvRows::at(int row) const
{
    if (row < 0 || row >= size())
        return {};
    QStringList cells;
    const int n = cellCount(row);
    cells.reserve(n);
    for (int c = 0; c < n; ++c)
        cells.append(text(cell(row, c)));
    return cells;
}

void csvRows::clear()
{
    *this = csvRows();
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
    const QByteArray bytes = file.readAll();
    file.close();
    // Catalogue files are UTF-8 whatever the locale; a byte-order mark still wins. One decoder
    // state over the whole file, as a text stream keeps it: a cut sequence at the end is dropped.
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"));
    QTextCodec::ConverterState state;
    QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (text.size() <= 1)
        qCritical().noquote() << QStringLiteral("csv file: ") + name
                + QStringLiteral(" is empty or invalid");
    _load(std::move(text), path);
}

void csvParser::loadData(const QString& text, const QString& name)
{
    _load(text, name);
}

// Lines end at every LF and CR and empty ones are dropped, so LF, CR LF and CR files read
// alike. The cells are compacted in place over the text they were read from: the quotes, commas
// and line ends they drop only ever move a cell's text towards the start.
void csvParser::_load(QString text, const QString& name)
{
    fileName = name;
    header.clear();
    rows.clear();
    const int n = text.size();
    const QChar* in = text.constData();
    int i = 0;
    while (i < n && isLineEnd(in[i]))
        ++i;
    const int headerStart = i;
    while (i < n && !isLineEnd(in[i]))
        ++i;
    const int headerEnd = i;
    while (i < n && isLineEnd(in[i]))
        ++i;
    if (i == n) {
        qCritical().noquote() << QStringLiteral("format error in csv file: ") + fileName;
        return;
    }
    // The header has no quote handling: a quoted name keeps its quotes.
    const QVector<QStringRef> names =
        QStringRef(&text, headerStart, headerEnd - headerStart).split(QLatin1Char(','));
    QStringList h;
    h.reserve(names.size());
    for (const QStringRef& cell : names)
        h.append(cell.toString().simplified().toLower());
    if (n > maxBytes) {
        _refuse(name, QStringLiteral("over %1 bytes").arg(maxBytes));
        return;
    }

    // Every row counts as padded to the header's width; the count only grows, so a table is
    // refused as soon as it passes the cap.
    const QString tooMany = QStringLiteral("over %1 cells").arg(maxCells);
    const int width = h.size();
    qint64 cells = width; // the header's
    const qint64 storedCap = maxCells - width;
    csvRows table;
    table.m_width = width;
    table.m_cellEnd.reserve(size_t(n / 8));
    QChar* out = text.data();
    int w = 0;
    int rowFirst = 0;
    bool quoted = false;
    bool inLine = false;
    auto endRow = [&] {
        table.m_cellEnd.push_back(w);
        const int count = int(table.m_cellEnd.size()) - rowFirst;
        cells += std::max(count, width);
        rowFirst = int(table.m_cellEnd.size());
        table.m_rowFirst.push_back(rowFirst);
        quoted = false;
        inLine = false;
        return cells <= maxCells;
    };
    for (; i < n; ++i) {
        const QChar c = out[i];
        const ushort u = c.unicode();
        if (u > '"' && u != ',') {
            out[w++] = c;
            inLine = true;
        } else if (u == '\n' || u == '\r') {
            if (inLine && !endRow()) {
                _refuse(name, tooMany);
                return;
            }
        } else {
            inLine = true;
            if (u == '"') {
                quoted = !quoted;
            } else if (u == ',' && !quoted) {
                table.m_cellEnd.push_back(w);
                if (qint64(table.m_cellEnd.size()) > storedCap) {
                    _refuse(name, tooMany);
                    return;
                }
            } else {
                out[w++] = c;
            }
        }
    }
    if (inLine && !endRow()) {
        _refuse(name, tooMany);
        return;
    }
    text.truncate(w);
    table.m_text = std::move(text);
    header = h;
    rows = std::move(table);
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
    DistinctCells seen(out, rows.size());
    for (int r = 0; r < rows.size(); ++r)
        seen.add(rows.cell(r, c));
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
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.cell(row, c) != value)
            continue;
        const QStringView cell = rows.cell(row, r);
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
    for (int row = 0; row < rows.size(); ++row) {
        bool match = true;
        for (int i = 0; i < where.size() && match; ++i)
            match = rows.cell(row, where.at(i)) == whereValues.at(i);
        if (!match)
            continue;
        QStringList out;
        out.reserve(wanted.size());
        for (const int c : wanted)
            out.append(c >= 0 ? csvRows::text(rows.cell(row, c)) : QString());
        return out;
    }
    return {};
}

QString csvParser::getItem(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows.cellCount(row))
        return QString();
    return csvRows::text(rows.cell(row, column));
}

QString csvParser::getItem(const QString& key, const QString& column) const
{
    const int c = header.indexOf(column);
    if (c < 0)
        return QString();
    for (int r = 0; r < rows.size(); ++r) {
        if (rows.cell(r, 0) == key)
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
    for (int r = 0; r < rows.size(); ++r) {
        if (column < rows.cellCount(r))
            out.append(csvRows::text(rows.cell(r, column)));
    }
    return out;
}

QStringList csvParser::getRowValues(int row) const
{
    return rows.at(row);
}

QStringList csvParser::getItems(const QStringList& keys, const QStringList& columns) const
{
    for (int r = 0; r < rows.size(); ++r) {
        if (rows.cellCount(r) < keys.size())
            continue;
        bool match = true;
        for (int i = 0; i < keys.size() && match; ++i)
            match = rows.cell(r, i) == keys.at(i);
        if (!match)
            continue;
        QStringList out;
        for (const QString& name : columns) {
            const int c = header.indexOf(name);
            if (c >= 0 && c < rows.cellCount(r))
                out.append(csvRows::text(rows.cell(r, c)));
        }
        return out;
    }
    return {};
}
