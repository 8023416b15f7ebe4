#include "order/orderjsonwriter.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>

#include <cmath>
#include <cstring>

OrderJsonWriter::OrderJsonWriter(qint64 reserve)
{
    this->reserve(reserve);
}

void OrderJsonWriter::reserve(qint64 size)
{
    size = qMin(size, maxBytes);
    if (size > m_out.capacity())
        m_out.reserve(int(size));
}

void OrderJsonWriter::_separate()
{
    if (m_out.isEmpty())
        return;
    const char last = m_out.at(m_out.size() - 1);
    if (last != '{' && last != '[' && last != ':')
        m_out.append(',');
}

void OrderJsonWriter::_name(const char* key)
{
    if (!m_lastKeys.isEmpty()) {
        const char* last = m_lastKeys.constLast();
        if (last && std::strcmp(last, key) >= 0)
            m_ordered = false;
        m_lastKeys.last() = key;
    }
    _separate();
    // Keys here are plain ASCII names: nothing to escape.
    m_out.append('"');
    m_out.append(key);
    m_out.append("\":", 2);
}

void OrderJsonWriter::beginObject()
{
    _separate();
    m_out.append('{');
    m_lastKeys.append(nullptr);
}

void OrderJsonWriter::beginArray()
{
    _separate();
    m_out.append('[');
    m_lastKeys.append(nullptr);
}

void OrderJsonWriter::beginObject(const char* key)
{
    _name(key);
    m_out.append('{');
    m_lastKeys.append(nullptr);
}

void OrderJsonWriter::beginArray(const char* key)
{
    _name(key);
    m_out.append('[');
    m_lastKeys.append(nullptr);
}

void OrderJsonWriter::endObject()
{
    m_out.append('}');
    if (!m_lastKeys.isEmpty())
        m_lastKeys.removeLast();
}

void OrderJsonWriter::endArray()
{
    m_out.append(']');
    if (!m_lastKeys.isEmpty())
        m_lastKeys.removeLast();
}

namespace {

inline char hexDigit(uint u)
{
    return char(u < 10 ? '0' + u : 'a' + u - 10);
}

inline char* escapeUnit(char* out, uint u)
{
    *out++ = '\\';
    *out++ = 'u';
    *out++ = hexDigit(u >> 12 & 0xf);
    *out++ = hexDigit(u >> 8 & 0xf);
    *out++ = hexDigit(u >> 4 & 0xf);
    *out++ = hexDigit(u & 0xf);
    return out;
}

}

// The escapes of Qt's JSON writer: quote, backslash and the control characters; everything else
// as UTF-8, and a surrogate without its other half as a \u escape.
void OrderJsonWriter::_string(const QString& value)
{
    const int start = m_out.size();
    // At most six bytes a UTF-16 unit (an escape), plus the quotes.
    const qint64 needed = stringBytes(start, value.size());
    if (m_failed || needed > maxBytes) {
        m_failed = true;
        return;
    }
    m_out.resize(int(needed));
    char* const begin = m_out.data() + start;
    char* out = begin;
    *out++ = '"';
    const ushort* src = value.utf16();
    const ushort* const end = src + value.size();
    while (src != end) {
        const uint u = *src++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *out++ = char(u);
                continue;
            }
            *out++ = '\\';
            switch (u) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hexDigit(u >> 4);
                *out++ = hexDigit(u & 0xf);
            }
        } else if (u < 0x800) {
            *out++ = char(0xc0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xe0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (src != end && QChar::isHighSurrogate(u) && QChar::isLowSurrogate(*src)) {
            const uint ucs4 = QChar::surrogateToUcs4(ushort(u), *src++);
            *out++ = char(0xf0 | ((ucs4 >> 18) & 0xf));
            *out++ = char(0x80 | ((ucs4 >> 12) & 0x3f));
            *out++ = char(0x80 | ((ucs4 >> 6) & 0x3f));
            *out++ = char(0x80 | (ucs4 & 0x3f));
        } else {
            out = escapeUnit(out, u);
        }
    }
    *out++ = '"';
    m_out.resize(start + int(out - begin));
}

// Qt's JSON numbers are doubles: a whole one below 2^64 in full digits, any other in the
// shortest form that reads back the same, and one that is not finite as null.
void OrderJsonWriter::_number(double value)
{
    if (!std::isfinite(value)) {
        m_out.append("null", 4);
        return;
    }
    const double magnitude = std::abs(value);
    const bool whole = magnitude < 18446744073709551616.0 && std::floor(magnitude) == magnitude;
    // Below 2^53 a whole double is exactly its integer, and its digits are the same.
    if (whole && magnitude < 9007199254740992.0) {
        _integer(qint64(value));
        return;
    }
    if (!whole && _decimal(value))
        return;
    m_out.append(QByteArray::number(value, whole ? 'f' : 'g', QLocale::FloatingPointShortest));
}

// Prices and rates have a few decimals. Where n / 10^k with k <= 3 reads back as the value, those
// digits are its shortest form: in this range the doubles lie closer together than such decimals,
// so no other decimal of as few digits reads back the same, and the form has no exponent.
bool OrderJsonWriter::_decimal(double value)
{
    const double magnitude = std::abs(value);
    if (magnitude < 0.001 || magnitude >= 1e12)
        return false;
    qint64 scale = 1;
    for (int places = 1; places <= 3; ++places) {
        scale *= 10;
        const qint64 scaled = std::llround(value * double(scale));
        if (double(scaled) / double(scale) != value)
            continue;
        const quint64 digits = scaled < 0 ? 0 - quint64(scaled) : quint64(scaled);
        if (scaled < 0)
            m_out.append('-');
        _integer(qint64(digits / quint64(scale)));
        char fraction[4] = {'.', '0', '0', '0'};
        quint64 rest = digits % quint64(scale);
        for (int i = places; i >= 1; --i) {
            fraction[i] = char('0' + rest % 10);
            rest /= 10;
        }
        m_out.append(fraction, places + 1);
        return true;
    }
    return false;
}

void OrderJsonWriter::_integer(qint64 value)
{
    char digits[24];
    char* end = digits + sizeof(digits);
    char* p = end;
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    m_out.append(p, int(end - p));
}

void OrderJsonWriter::set(const char* key, const QString& value)
{
    if (value.isEmpty())
        return;
    // Most texts have nothing to trim: no copy for those.
    if (!value.front().isSpace() && !value.back().isSpace()) {
        _name(key);
        _string(value);
        return;
    }
    const QString text = value.trimmed();
    if (text.isEmpty())
        return;
    _name(key);
    _string(text);
}

void OrderJsonWriter::set(const char* key, const char* value)
{
    set(key, QString::fromUtf8(value));
}

void OrderJsonWriter::set(const char* key, bool value)
{
    if (!value)
        return;
    _name(key);
    m_out.append("true", 4);
}

void OrderJsonWriter::set(const char* key, int value)
{
    if (value == 0)
        return;
    _name(key);
    _integer(value);
}

void OrderJsonWriter::set(const char* key, double value)
{
    // NaN fails both comparisons; infinity must not reach a file as "inf".
    if (!std::isfinite(value) || !(value < 0 || value > 0))
        return;
    text(key, QString::number(value, 'f', 2));
}

void OrderJsonWriter::set(const char* key, float value)
{
    set(key, double(value));
}

void OrderJsonWriter::set(const char* key, const QStringList& value)
{
    if (value.isEmpty())
        return;
    beginArray(key);
    for (const QString& entry : value) {
        _separate();
        _string(entry);
    }
    endArray();
}

void OrderJsonWriter::set(const char* key, const QDateTime& value)
{
    if (value.isValid())
        text(key, QVariant(value).toString());
}

void OrderJsonWriter::text(const char* key, const QString& value)
{
    _name(key);
    _string(value);
}

// Texts, flags and numbers are written here; a map holding anything else (lists, maps, byte
// arrays, dates) is left to Qt's own conversion, so every type keeps the form it always had.
bool OrderJsonWriter::_simpleMap(const QVariantMap& value)
{
    m_out.append('{');
    for (auto it = value.constBegin(); it != value.constEnd(); ++it) {
        const QVariant& v = it.value();
        const int type = v.userType();
        if (type != QMetaType::QString && type != QMetaType::UnknownType && v.isNull())
            return false;
        _separate();
        _string(it.key());
        m_out.append(':');
        switch (type) {
        case QMetaType::QString:
            _string(v.toString());
            break;
        case QMetaType::Bool:
            if (v.toBool())
                m_out.append("true", 4);
            else
                m_out.append("false", 5);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            _number(v.toDouble());
            break;
        case QMetaType::UnknownType:
            m_out.append("null", 4);
            break;
        default:
            return false;
        }
    }
    m_out.append('}');
    return true;
}

void OrderJsonWriter::map(const char* key, const QVariantMap& value)
{
    _name(key);
    const int start = m_out.size();
    if (_simpleMap(value))
        return;
    m_out.truncate(start);
    m_out.append(QJsonDocument(QJsonObject::fromVariantMap(value)).toJson(QJsonDocument::Compact));
}

void OrderJsonWriter::element(const QByteArray& text)
{
    if (m_failed || qint64(m_out.size()) + text.size() + 1 > maxBytes) {
        m_failed = true;
        return;
    }
    _separate();
    m_out.append(text);
}

QByteArray OrderJsonWriter::elementSince(qint64 start) const
{
    if (start < m_out.size() && m_out.at(int(start)) == ',')
        ++start;
    return start < m_out.size() ? m_out.mid(int(start)) : QByteArray();
}

QByteArray OrderJsonWriter::take()
{
    QByteArray out;
    out.swap(m_out);
    m_lastKeys.clear();
    if (m_failed) {
        m_failed = false;
        m_ordered = true;
        return QByteArray();
    }
    // Members written out of order or twice: the parser sorts them and keeps the last value.
    if (!m_ordered)
        out = QJsonDocument::fromJson(out).toJson(QJsonDocument::Compact);
    m_ordered = true;
    return out;
}

void OrderJsonWriter::takeInto(QJsonObject& json)
{
    QByteArray out;
    out.swap(m_out);
    m_lastKeys.clear();
    m_ordered = true;
    if (m_failed) {
        m_failed = false;
        return;
    }
    // Parsing builds the object in one pass, far faster than inserting member by member.
    const QJsonObject written = QJsonDocument::fromJson(out).object();
    if (json.isEmpty()) {
        json = written;
        return;
    }
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        json.insert(it.key(), it.value());
}
