#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class QDateTime;
class QJsonObject;

// Writes the order file's compact JSON text straight from the order's fields. The text is what
// QJsonDocument::toJson(Compact) writes for the same object (keys sorted, the same escapes and
// number forms), without building a QJsonObject key by key, which costs several allocations a
// key. Objects' members are written in key order; a member out of order or written twice is
// put right when the text is taken, the later value winning, as an object's insert would.
class OrderJsonWriter
{
public:
    explicit OrderJsonWriter(qint64 reserve = 0);
    // Room for that many bytes in all: growing a large text step by step costs more than the
    // writing. Sizes past maxBytes are capped.
    void reserve(qint64 size);

    // The longest text the writer holds (a QByteArray's limit, less its header).
    static constexpr qint64 maxBytes = 2147483647 - 64;
    // The bytes a text of `units` UTF-16 units may need after `start` bytes: six a unit (an
    // escape) and the quotes. In 64 bits: in int a long text wraps around.
    static qint64 stringBytes(qint64 start, qint64 units) { return start + 6 * units + 2; }
    // True once a text would have passed maxBytes; the text taken is then empty.
    bool failed() const { return m_failed; }

    // An object or array as the next array element or the top-level value ...
    void beginObject();
    void beginArray();
    // ... or as the value of a member of the current object.
    void beginObject(const char* key);
    void beginArray(const char* key);
    void endObject();
    void endArray();

    // Members as Utils::jsonSetValue stores them: texts trimmed and left out when blank, numbers
    // left out when zero, flags only when set, amounts as two-decimal texts, lists when not empty.
    void set(const char* key, const QString& value);
    void set(const char* key, const char* value);
    void set(const char* key, bool value);
    void set(const char* key, int value);
    void set(const char* key, double value);
    void set(const char* key, float value);
    void set(const char* key, const QStringList& value);
    void set(const char* key, const QDateTime& value);
    // Any other type (qint64, uint, QVariant...) would narrow or pick the bool overload.
    template <typename T>
    void set(const char* key, const T& value) = delete;
    // A text member written as it is, empty or not.
    void text(const char* key, const QString& value);
    // A free map as QJsonObject::fromVariantMap gives it, written even when empty.
    void map(const char* key, const QVariantMap& value);

    // Text an element was written as before (from elementSince), as the next array element.
    void element(const QByteArray& text);
    // Bytes written so far, and whether every member so far came in key order: an element's
    // text is only whole, to be written again as it is, when both hold around it.
    qint64 size() const { return m_out.size(); }
    bool ordered() const { return m_ordered; }
    // The element written since `start` (a size()), without its separator.
    QByteArray elementSince(qint64 start) const;

    // The text so far, in the form QJsonDocument::toJson(Compact) gives it.
    QByteArray take();
    // Puts the written top-level object's members into json, replacing members of the same key.
    void takeInto(QJsonObject& json);

private:
    void _name(const char* key);
    void _separate();
    void _string(const QString& value);
    void _number(double value);
    void _integer(qint64 value);
    bool _decimal(double value);
    bool _simpleMap(const QVariantMap& value);

    QByteArray m_out;
    QVector<const char*> m_lastKeys; // per open object, its last fixed key so far
    bool m_ordered = true;
    bool m_failed = false;
};
