#include "order/orderlistreader.h"

#include "foundation/utils.h"

#include <QFile>
#include <QJsonObject>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// True for the bytes a JSON string may hold unescaped without a second look.
constexpr std::array<bool, 256> makePlainTable()
{
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[size_t(c)] = c != '"' && c != '\\';
    return t;
}
constexpr std::array<bool, 256> plainBytes = makePlainTable();

// A strict scanner over UTF-8 JSON: it accepts only what the full parse accepts for certain,
// and says no to anything else, which then takes the full parse.
class Scanner
{
public:
    Scanner(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    const char* pos() const { return m_p; }
    bool atEnd() const { return m_p == m_end; }
    char peek() const { return m_p == m_end ? '\0' : *m_p; }

    Q_ALWAYS_INLINE void skipSpace()
    {
        // Most tokens follow one another without a blank.
        if (m_p != m_end && static_cast<unsigned char>(*m_p) > ' ')
            return;
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Past the characters a string holds as they are: printable ASCII but the quote and the
    // backslash. Eight at a time where it can, as most of a file is such text.
    Q_ALWAYS_INLINE void skipPlain()
    {
#ifdef __SSE2__
        // Sixteen at a time: bytes below 0x20 or not ASCII compare below 0x20 as signed.
        const __m128i quotes = _mm_set1_epi8('"');
        const __m128i backslashes = _mm_set1_epi8('\\');
        const __m128i blanks = _mm_set1_epi8(0x20);
        while (m_end - m_p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, backslashes)),
                _mm_cmplt_epi8(v, blanks));
            const int mask = _mm_movemask_epi8(special);
            if (mask) {
                m_p += qCountTrailingZeroBits(uint(mask));
                return;
            }
            m_p += 16;
        }
#endif
        constexpr quint64 ones = 0x0101010101010101ULL;
        constexpr quint64 highs = 0x8080808080808080ULL;
        while (m_end - m_p >= 8) {
            quint64 w;
            std::memcpy(&w, m_p, sizeof w);
            const quint64 quote = w ^ (ones * '"');
            const quint64 backslash = w ^ (ones * '\\');
            // Some lane below 0x20, a quote, a backslash or not ASCII.
            const quint64 special = ((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote)
                | ((backslash - ones) & ~backslash) | w;
            if (special & highs) {
                // The first lane flagged is right: a false flag needs a borrow from below.
                if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
                    m_p += qCountTrailingZeroBits(special & highs) / 8;
                    return;
                }
                break;
            }
            m_p += 8;
        }
        while (m_p != m_end && plainBytes[static_cast<unsigned char>(*m_p)])
            ++m_p;
    }

    Q_ALWAYS_INLINE bool take(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // A string at the current position; `escaped` tells whether it held a backslash.
    Q_ALWAYS_INLINE bool string(bool* escaped = nullptr)
    {
        if (!take('"'))
            return false;
        bool sawEscape = false;
        for (;;) {
            skipPlain();
            if (m_p == m_end)
                return false;
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                if (escaped)
                    *escaped = sawEscape;
                return true;
            }
            if (c == '\\') {
                sawEscape = true;
                if (!escape())
                    return false;
            } else if (c < 0x80 || !utf8()) {
                // A control character, or broken UTF-8.
                return false;
            }
        }
    }

    // Any value, nested no deeper than maxJsonDepth levels in all, a container here being at
    // level `depth`; `elements` counts an array's elements.
    bool value(int depth, int* elements = nullptr)
    {
        if (peek() != '{' && peek() != '[')
            return scalar();
        // Walked without recursion, most of a file being small containers: the closing bracket
        // of each container open.
        std::array<char, Utils::maxJsonDepth + 1> open;
        const bool array = peek() == '[';
        int top = 0;
        int count = 0;
        for (;;) {
            // At the start of a value.
            const char c = peek();
            if (c == '{' || c == '[') {
                if (depth + top > Utils::maxJsonDepth)
                    return false;
                open[size_t(top++)] = c == '{' ? '}' : ']';
                ++m_p;
                skipSpace();
                if (!take(open[size_t(top - 1)])) {
                    if (!memberStart(open[size_t(top - 1)]))
                        return false;
                    continue;
                }
                --top;
            } else if (!scalar()) {
                return false;
            }
            // A value ended: it may end the containers around it.
            for (;;) {
                if (top == 0) {
                    if (elements && array)
                        *elements = count;
                    return true;
                }
                if (top == 1)
                    ++count;
                skipSpace();
                if (take(',')) {
                    skipSpace();
                    if (!memberStart(open[size_t(top - 1)]))
                        return false;
                    break;
                }
                if (!take(open[size_t(top - 1)]))
                    return false;
                --top;
            }
        }
    }

private:
    // Before a member of an object its name and colon; nothing before an array's element.
    Q_ALWAYS_INLINE bool memberStart(char close)
    {
        if (close != '}')
            return true;
        if (!string())
            return false;
        skipSpace();
        if (!take(':'))
            return false;
        skipSpace();
        return true;
    }

    Q_ALWAYS_INLINE bool scalar()
    {
        switch (peek()) {
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    bool literal(const char* word)
    {
        for (const char* w = word; *w; ++w) {
            if (!take(*w))
                return false;
        }
        return true;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, short enough to be a finite double.
    bool number()
    {
        const char* start = m_p;
        take('-');
        if (!take('0')) {
            if (peek() < '1' || peek() > '9')
                return false;
            while (peek() >= '0' && peek() <= '9')
                ++m_p;
        }
        if (take('.')) {
            if (peek() < '0' || peek() > '9')
                return false;
            while (peek() >= '0' && peek() <= '9')
                ++m_p;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_p;
            if (!take('+'))
                take('-');
            int digits = 0;
            while (peek() >= '0' && peek() <= '9') {
                ++m_p;
                ++digits;
            }
            if (digits == 0 || digits > 2)
                return false;
        }
        return m_p - start <= 40;
    }

    bool hex(int& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            out = out * 16 + d;
            ++m_p;
        }
        return true;
    }

    bool escape()
    {
        ++m_p;
        switch (peek()) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            ++m_p;
            return true;
        case 'u': {
            ++m_p;
            int code = 0;
            // Surrogates, paired or not, are left to the full parse.
            return hex(code) && (code < 0xD800 || code > 0xDFFF);
        }
        default:
            return false;
        }
    }

    // One well-formed UTF-8 sequence of a character that is neither a surrogate nor a
    // noncharacter.
    bool utf8()
    {
        const unsigned char c = static_cast<unsigned char>(*m_p);
        int extra;
        uint code;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (m_end - m_p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            const unsigned char n = static_cast<unsigned char>(m_p[i]);
            if ((n & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (n & 0x3F);
        }
        static constexpr uint least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)
            || (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE)
            return false;
        m_p += extra + 1;
        return true;
    }

    const char* m_p;
    const char* m_end;
};

// Where the top-level "items" value lies and how many elements it has; false when unsure.
bool findItems(const QByteArray& data, int* from, int* to, int* count)
{
    const char* const begin = data.constData();
    Scanner s(begin, begin + data.size());
    *from = *to = -1;
    *count = 0;
    s.skipSpace();
    if (!s.take('{'))
        return false;
    s.skipSpace();
    if (s.take('}'))
        return true;
    static const QByteArray itemsKey = QByteArrayLiteral("\"items\"");
    for (;;) {
        const char* keyStart = s.pos();
        bool escaped = false;
        if (!s.string(&escaped) || escaped)
            return false;
        const bool isItems = s.pos() - keyStart == itemsKey.size()
            && std::equal(keyStart, s.pos(), itemsKey.constData());
        s.skipSpace();
        if (!s.take(':'))
            return false;
        s.skipSpace();
        const char* valueStart = s.pos();
        int elements = 0;
        if (!s.value(2, isItems ? &elements : nullptr))
            return false;
        if (isItems) {
            // A second "items" member: which one the parse keeps is its business.
            if (*from >= 0)
                return false;
            *from = int(valueStart - begin);
            *to = int(s.pos() - begin);
            *count = elements;
        }
        s.skipSpace();
        if (s.take('}'))
            break;
        if (!s.take(','))
            return false;
        s.skipSpace();
    }
    s.skipSpace();
    return s.atEnd();
}

QJsonDocument withoutItems(QJsonDocument doc)
{
    if (!doc.isObject())
        return doc;
    QJsonObject object = doc.object();
    object.remove(QStringLiteral("items"));
    return QJsonDocument(object);
}

QJsonDocument fullParse(const QByteArray& data, QString* refusal)
{
    return withoutItems(Utils::readOrderBytes(data, refusal));
}

}

namespace OrderListReader {

QJsonDocument fromBytes(const QByteArray& data, QString* refusal, bool* fast)
{
    if (fast)
        *fast = false;
    if (data.size() > Utils::maxOrderFileBytes || data.startsWith("qbjs"))
        return fullParse(data, refusal);
    int from = -1;
    int to = -1;
    int count = 0;
    if (!findItems(data, &from, &to, &count) || count > Utils::maxOrderItems)
        return fullParse(data, refusal);
    // The members around the items, without copying the items first.
    QByteArray rest;
    if (from >= 0) {
        rest.reserve(data.size() - (to - from) + 2);
        rest.append(data.constData(), from)
            .append("[]", 2)
            .append(data.constData() + to, data.size() - to);
    } else {
        rest = data;
    }
    QJsonParseError error;
    const QJsonDocument doc = Utils::parseJsonDocument(rest, &error);
    if (doc.isNull() || !doc.isObject())
        return fullParse(data, refusal);
    if (refusal)
        refusal->clear();
    if (fast)
        *fast = true;
    return withoutItems(doc);
}

QJsonDocument read(QFile& file, QString* refusal)
{
    // Too large to read at all: refused as the full reader does, before reading.
    if (file.size() > Utils::maxOrderFileBytes)
        return Utils::readOrderDocument(file, refusal);
    return fromBytes(file.readAll(), refusal);
}

}
