/*
 * Builds the summary row of a saved order from its JSON, or copies an existing row. The sort date
 * is settled first, and the instant, day, time of day and display texts all derive from it, so
 * they must be set after it. Texts come from small per-thread caches, as many rows share a day or
 * a minute.
 */
#include "order/saveditem.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

SavedItem::SavedItem(QObject* parent) : QObject(parent) {}

// QObject cannot be copied, so the values are listed one by one: a new field left out here would
// fall back to its default in copied rows.
SavedItem::SavedItem(const SavedItem& other, QObject* parent)
    : QObject(parent),
      m_orderID(other.m_orderID),
      m_manOrderID(other.m_manOrderID),
      m_appTime(other.m_appTime),
      m_fitting(other.m_fitting),
      m_custAddr(other.m_custAddr),
      m_confirmed(other.m_confirmed),
      m_xfrom(other.m_xfrom),
      m_orderState(other.m_orderState),
      m_sortDate(other.m_sortDate),
      m_sortDate_s(other.m_sortDate_s),
      m_supplierRcpt(other.m_supplierRcpt),
      m_pif(other.m_pif),
      m_custPhone(other.m_custPhone),
      m_custEmail(other.m_custEmail),
      m_xto(other.m_xto),
      m_sortInstant(other.m_sortInstant),
      m_sortDay(other.m_sortDay),
      m_sortTimeOfDay(other.m_sortTimeOfDay)
{}

namespace {

// `when` in the list locale as `format` writes it, kept in `texts` by `key`, which is all the text
// depends on; formatting a date costs more than the rest of a row.
QString listText(QHash<qint64, QString>& texts, qint64 key, const QDateTime& when,
                 const QString& format)
{
    const auto it = texts.constFind(key);
    if (it != texts.constEnd())
        return *it;
    // Checked before the insert, so a cache holds at most 8193 texts; clearing only means
    // formatting them again.
    if (texts.size() > 8192)
        texts.clear();
    return *texts.insert(key, SavedItem::listLocale().toString(when, format));
}

}

QLocale SavedItem::listLocale()
{
    // Made once: building a locale by name costs more than the rest of a row.
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

// A missing member, or one of another JSON type, reads as empty text or false instead of failing:
// a confirm given as the text "true" counts as false.
SavedItem::SavedItem(const QString& orderID, const QJsonObject& json, int orderState,
                     qint64 modifiedMs, QObject* parent)
    : QObject(parent),
      m_orderID(orderID),
      m_manOrderID(json.value(QLatin1String("manOrderID")).toString()),
      m_fitting(json.value(QLatin1String("apType")).toString().toLower()
                == QLatin1String("fitting")),
      m_custAddr(json.value(QLatin1String("custAddr"))
                     .toString()
                     .replace(QLatin1Char('\n'), QLatin1Char(','))),
      m_confirmed(json.value(QLatin1String("confirm")).toBool()),
      m_xfrom(json.value(QLatin1String("xfrom")).toString()),
      m_orderState(orderState),
      m_supplierRcpt(json.value(QLatin1String("supplierRcpt")).toString()),
      m_pif(json.value(QLatin1String("props")).toObject().value(QLatin1String("pif")).toBool()),
      m_custEmail(json.value(QLatin1String("custEmail")).toString()),
      m_xto(json.value(QLatin1String("xto")).toString())
{
    m_custPhone = json.value(QLatin1String("custPhone")).toString().remove(QLatin1Char(' '));

    const QDateTime appointment =
        QDateTime::fromString(json.value(QLatin1String("apmnt")).toString(), Qt::ISODateWithMs);
    m_sortDate = appointment.isValid() ? appointment : QDateTime::fromMSecsSinceEpoch(modifiedMs);
    // The instant is absolute, while day and time stay as written: 00:30+01:00 keeps 00:30
    // although its instant is 23:30 UTC the day before.
    m_sortInstant = m_sortDate.toMSecsSinceEpoch();
    m_sortDay = m_sortDate.date().toJulianDay();
    m_sortTimeOfDay = m_sortDate.time().msecsSinceStartOfDay();
    // The day heads the row's section, the minute shows an appointment: many rows share them.
    thread_local QHash<qint64, QString> days;
    // Separate from the days because the keys are plain numbers that could clash. 14:05:30 is
    // 50730000 ms, which gives key 845, and the format shows no seconds that the key would lose.
    thread_local QHash<qint64, QString> minutes;
    // Without a valid appointment only this text is set: m_appTime stays empty, so a modification
    // time does not pass for an appointment.
    m_sortDate_s = listText(days, m_sortDay, m_sortDate, QStringLiteral("ddd d MMM"));
    if (appointment.isValid())
        m_appTime =
            listText(minutes, m_sortTimeOfDay / 60000, m_sortDate, QStringLiteral("h:mm a"));
}
