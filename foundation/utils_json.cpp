/*
 * Reads and writes JSON values, and changes single keys in order files. Reading goes from
 * readOrderDocument() through readOrderBytes() to parseJsonDocument(), so size, nesting depth and
 * item count are checked in one place for both the getters and the setters. Nesting is measured by
 * loops without recursion before Qt's parser sees the data. The setters load the document, change
 * one key through jsonSetValue() and write the whole text back into the same file. The product
 * type list is read from the settings once and then kept in sortedProductTypes.
 */
#include "foundation/utils.h"

#include "foundation/appsettings.h"

#include <QDebug>
#include <QFile>
#include <QVector>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {
// Keys are ASCII names; inserting by QLatin1String spares a QString for every key.
QLatin1String jsonKey(const char* key)
{
    return QLatin1String(key);
}
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const QString& value)
{
    // Text is stored trimmed, and a blank value does not touch obj: a key already there keeps its
    // old value.
    const QString text = value.trimmed();
    if (!text.isEmpty())
        obj.insert(jsonKey(key), text);
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const char* value)
{
    jsonSetValue(obj, key, QString::fromUtf8(value));
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, bool value)
{
    if (value)
        obj.insert(jsonKey(key), true);
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, int value)
{
    if (value != 0)
        obj.insert(jsonKey(key), value);
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, double value)
{
    // NaN fails both comparisons; infinity must not reach a file as "inf".
    if (std::isfinite(value) && (value < 0 || value > 0))
        obj.insert(jsonKey(key), QString::number(value, 'f', 2));
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, float value)
{
    jsonSetValue(obj, key, double(value));
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const QStringList& value)
{
    if (!value.isEmpty())
        obj.insert(jsonKey(key), QJsonArray::fromStringList(value));
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const QDateTime& value)
{
    if (value.isValid())
        obj.insert(jsonKey(key), QVariant(value).toString());
}

void Utils::jsonSetValue(QJsonObject& obj, const char* key, const QJsonArray& value)
{
    if (!value.isEmpty())
        obj.insert(jsonKey(key), value);
}

double Utils::textToDouble(const QString& text, bool* ok)
{
    // QString::toDouble is C-locale; it still takes "inf"/"nan" and flags overflow only by ok.
    bool valid = false;
    double v = text.toDouble(&valid);
    // Both outputs are reset together, so a caller that passes no ok still gets 0 and never an
    // infinity.
    if (!valid || !std::isfinite(v)) {
        valid = false;
        v = 0;
    }
    if (ok)
        *ok = valid;
    return v;
}

double Utils::jsonGetDouble(const QJsonValue& v)
{
    if (v.isString())
        return textToDouble(v.toString());
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? d : 0;
    }
    return 0;
}

QString Utils::jsonGetDouble_s(const QJsonValue& v)
{
    // Text comes back exactly as stored, without a check or rounding; only other types are
    // formatted to two decimals.
    if (v.isString())
        return v.toString();
    return QString::number(jsonGetDouble(v), 'f', 2);
}

QString Utils::doubleToString(double x)
{
    if (!std::isfinite(x))
        return QString();
    const QString text = QString::number(x, 'f', 2);
    // The comparison is made after rounding, so 0.004 also gives an empty string.
    return text == QLatin1String("0.00") ? QString() : text;
}

QString Utils::joinParts(const QStringList& parts, const QString& separator)
{
    QString result;
    for (const QString& part : parts) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            result += p + separator;
    }
    // The loop adds a separator after each part it keeps, so one is left over at the end. The
    // parts " a ", "" and "b" with ", " build "a, b, ", which is cut to "a, b".
    if (!separator.isEmpty() && result.endsWith(separator))
        result.chop(separator.size());
    return result;
}

namespace {

// Whether a JSON text nests deeper than `limit`: brackets outside strings, counted without
// parsing.
bool textTooDeep(const QByteArray& data, int limit)
{
    int depth = 0;
    bool inString = false;
    const char* p = data.constData();
    const char* const end = p + data.size();
    for (; p != end; ++p) {
        const char c = *p;
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it are not counted.
            if (c == '\\' && p + 1 != end)
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // With a limit of 64, the 64th open bracket passes and the 65th refuses the text.
            if (++depth > limit)
                return true;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Whether Qt binary JSON nests deeper than `limit`, or cannot be walked (a container outside
// its parent, or children shared so often that walking them would never end). Qt validates
// everything else; its own validation and conversion recurse without a limit.
bool binaryTooDeep(const QByteArray& data, int limit)
{
    const auto u32 = [&data](qint64 at) {
        return qFromLittleEndian<quint32>(data.constData() + at);
    };
    constexpr qint64 headerSize = 8; // tag and version
    constexpr qint64 baseSize = 12; // size, is_object and length, table offset
    // One level of the walk: where the container starts in data, where its table lies relative to
    // that start, and which table entry comes next.
    struct Container
    {
        qint64 at;
        qint64 tableOffset;
        quint32 length;
        bool isObject;
        quint32 next;
    };
    // Every container takes at least baseSize bytes: more visits than that means sharing.
    qint64 budget = data.size() / baseSize + 1;
    // This explicit stack takes the place of recursion. Its size is the current depth, so deep
    // input cannot use up the call stack.
    QVector<Container> stack;
    // Read as the value's type says, as Qt does; the root by its own flag.
    const auto push = [&](qint64 at, qint64 room, int asObject) {
        // The header must lie inside both the data and the room the parent grants before u32()
        // reads it. The budget falls with each container visited, which ends a walk over shared
        // children.
        if (at < headerSize || room < baseSize || at + baseSize > data.size() || --budget < 0)
            return false;
        const qint64 size = u32(at);
        const quint32 bits = u32(at + 4);
        const qint64 tableOffset = u32(at + 8);
        // The lowest bit is the object flag and the rest is the number of entries: 7 means an
        // object with 3 entries.
        const quint32 length = bits >> 1;
        // An empty container has no table, and Qt writes its offset as 0.
        if (size < baseSize || size > room
            || (length > 0 && (tableOffset < baseSize || tableOffset + 4 * qint64(length) > size)))
            return false;
        stack.append({at, tableOffset, length, asObject < 0 ? (bits & 1) != 0 : asObject == 1, 0});
        return stack.size() <= limit;
    };
    if (data.size() < headerSize + baseSize || !push(headerSize, data.size() - headerSize, -1))
        return true;
    while (!stack.isEmpty()) {
        // push() may reallocate the stack and leave this reference dangling. The next index is
        // therefore advanced before the push, and c is not used after it.
        Container& c = stack.last();
        if (c.next == c.length) {
            stack.removeLast();
            continue;
        }
        const qint64 slot = c.at + c.tableOffset + 4 * qint64(c.next++);
        qint64 valueAt = slot;
        if (c.isObject) {
            // An object's table points at its entries, each starting with its value.
            valueAt = c.at + u32(slot);
            // The four bytes of the value must end before the table starts, which also keeps the
            // read below inside the data.
            if (valueAt + 4 > c.at + c.tableOffset)
                return true;
        }
        const quint32 value = u32(valueAt);
        const quint32 type = value & 7;
        if (type != 4 && type != 5) // only arrays and objects nest
            continue;
        // The low three bits hold the type and the bits from the fifth up hold the offset from the
        // container's start. A value of 389 is type 5 with offset 12.
        const qint64 childAt = c.at + (value >> 5);
        const qint64 room = c.at + c.tableOffset - childAt;
        // A child must start after its parent and end before the parent's table, so no container
        // can hold itself.
        if (childAt <= c.at || !push(childAt, room, type == 5 ? 1 : 0))
            return true;
    }
    return false;
}

}

QJsonDocument Utils::parseJsonDocument(const QByteArray& data, QJsonParseError* error)
{
    const auto tooDeep = [error] {
        if (error)
            *error = QJsonParseError{0, QJsonParseError::DeepNesting};
        return QJsonDocument();
    };
    // Binary data that Qt's validation rejects falls through to the text parser, which then fills
    // in the error.
    if (data.startsWith("qbjs")) {
        if (binaryTooDeep(data, maxJsonDepth))
            return tooDeep();
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QJsonDocument doc = QJsonDocument::fromBinaryData(data, QJsonDocument::Validate);
        QT_WARNING_POP
        if (!doc.isNull()) {
            if (error)
                *error = QJsonParseError{0, QJsonParseError::NoError};
            return doc;
        }
    }
    if (textTooDeep(data, maxJsonDepth))
        return tooDeep();
    return QJsonDocument::fromJson(data, error);
}

QJsonDocument Utils::readOrderDocument(QFile& file, QString* refusal)
{
    // Checked before reading, so a huge file is never read into memory.
    if (file.size() > maxOrderFileBytes) {
        if (refusal)
            *refusal = QStringLiteral("the file is over %1 bytes").arg(maxOrderFileBytes);
        return QJsonDocument();
    }
    // Reads from the current position, so the file must be open and still at its start.
    return readOrderBytes(file.readAll(), refusal);
}

QJsonDocument Utils::readOrderBytes(const QByteArray& data, QString* refusal)
{
    const auto refuse = [refusal](const QString& why) {
        if (refusal)
            *refusal = why;
        return QJsonDocument();
    };
    // Repeats the size test for callers that bring bytes of their own instead of a file.
    if (data.size() > maxOrderFileBytes)
        return refuse(QStringLiteral("the file is over %1 bytes").arg(maxOrderFileBytes));
    QJsonParseError error;
    const QJsonDocument doc = parseJsonDocument(data, &error);
    if (doc.isNull()) {
        if (error.error == QJsonParseError::DeepNesting)
            return refuse(QStringLiteral("it is nested deeper than %1 levels").arg(maxJsonDepth));
        return refuse(error.errorString());
    }
    // A document whose root is an array gives an empty object here, so it counts as having no
    // items and passes.
    if (doc.object().value(QLatin1String("items")).toArray().size() > maxOrderItems)
        return refuse(QStringLiteral("it holds more than %1 items").arg(maxOrderItems));
    // Clears a reason left from an earlier call when the caller reuses the string.
    if (refusal)
        refusal->clear();
    return doc;
}

QVariant Utils::fileJsonValue(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Couldn't open order." << path;
        return QVariant(QString());
    }
    QString refusal;
    const QJsonDocument doc = readOrderDocument(file, &refusal);
    file.close();
    if (doc.isNull()) {
        qDebug() << "!Invalid file, fileJsonValue() loadDoc.isNull" << path << refusal;
        return QVariant();
    }
    const QJsonObject obj = doc.object();
    const auto it = obj.constFind(key);
    if (it == obj.constEnd())
        return QVariant();
    return it.value().toVariant();
}

QVariant Utils::orderJsonValue(const QString& orderID, int state, const QString& key)
{
    // The list is filled at run time and may be shorter than nine entries, so its size is tested
    // as well before at() is used.
    if (state < 0 || state > 8 || state >= orderState2Folder.size()) {
        qWarning() << "orderJsonValue: refused order state" << state;
        return QVariant();
    }
    // The ID becomes a path component: "../x" must not reach outside the orders folder.
    if (!isPlainName(orderID)) {
        qWarning() << "orderJsonValue: refused order ID that is not a plain name" << orderID;
        return QVariant();
    }
    // The parts are joined as they are, so the folder strings must bring their own separators.
    return fileJsonValue(ordersFolder + orderState2Folder.at(state) + orderID, key);
}

namespace {
// Loads, changes and rewrites one file through a single handle. T must be a type that has its own
// jsonSetValue() overload, because the template for other types is deleted.
template <typename T>
bool setFileValue(const QString& path, const char* key, const T& value, bool removeFirst)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        qCritical() << "Couldn't open order." << path;
        return false;
    }
    QString refusal;
    const QJsonDocument doc = Utils::readOrderDocument(file, &refusal);
    if (doc.isNull()) {
        qDebug() << "!Invalid file, fileJsonValue() loadDoc.isNull" << path << refusal;
        return false;
    }
    QJsonObject obj = doc.object();
    // jsonSetValue() skips false and 0, so without this removal an old true or number would stay
    // in the file.
    if (removeFirst)
        obj.remove(QLatin1String(key));
    Utils::jsonSetValue(obj, key, value);
    const QByteArray out = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    // Reading left the position at the end, hence the seek. The resize cuts off the rest of a
    // longer old text: 480 bytes written over 500 would otherwise leave 20 old bytes behind the
    // JSON.
    if (!file.seek(0) || file.write(out) != out.size() || !file.resize(out.size())) {
        qCritical() << "Couldn't write file." << path;
        return false;
    }
    return true;
}
}

bool Utils::fileJsonSetValue(const QString& path, const char* key, const QString& value)
{
    // No removal first: blank text leaves the stored entry as it was.
    return setFileValue(path, key, value, false);
}

bool Utils::fileJsonSetValue(const QString& path, const char* key, bool value)
{
    return setFileValue(path, key, value, true);
}

bool Utils::fileJsonSetValue(const QString& path, const char* key, int value)
{
    return setFileValue(path, key, value, true);
}

quint16 Utils::checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "checksum: Failed to open " << path << file.errorString();
        return 0;
    }
    const QByteArray data = file.readAll();
    return qChecksum(data.constData(), uint(data.size()));
}

QStringList Utils::getSortedProductTypes()
{
    // The list is kept after the first successful read, so a later change in the settings shows
    // only once sortedProductTypes is emptied. An empty result is not kept and is looked up again.
    if (sortedProductTypes.isEmpty() && settings) {
        // One stored entry reads back as plain text, a longer list as a list: join both alike.
        const QString stored = settings->QSettings::value(QStringLiteral("wspTypes_sl"))
                                   .toStringList()
                                   .join(QLatin1Char(','));
        if (stored.isEmpty())
            return {};
        QStringList types = stored.split(QLatin1Char(','));
        // Longest first, because productToType() takes the first match: with "AB" and "ABC"
        // stored, a product containing "ABC" must not stop at "AB". The stable sort keeps the
        // stored order among equal lengths.
        std::stable_sort(types.begin(), types.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        sortedProductTypes = types;
    }
    return sortedProductTypes;
}

QString Utils::productToType(const QString& product)
{
    const QStringList types = getSortedProductTypes();
    for (const QString& type : types) {
        if (product.contains(type, Qt::CaseInsensitive))
            return type;
    }
    return QStringLiteral("u");
}
