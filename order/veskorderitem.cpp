/*
 * Holds one item of an order with its choices, sizes, prices and option groups, and turns it into
 * JSON and back. Writing keeps the finished text beside a snapshot of the fields it came from, and
 * repeats that text while the snapshot still matches. A second snapshot tells in the same way
 * whether margins reckoned earlier still hold. A new member that is written or used for margins
 * must therefore join the snapshot and its comparison too, or a change to it goes unnoticed.
 * Option groups are child objects of the item, and are deleted later rather than at once.
 */
#include "order/veskorderitem.h"

#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/orderjson.h"
#include "order/orderjsonwriter.h"
#include "order/propertyupdate.h"
#include "order/veskorder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QVector>
#include <cmath>
#include <cstring>

namespace {

// Equal in every bit: -0.0 and 0.0, or two NaNs, are not taken for the same amount.
bool sameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// Same type, same value and the same text when written. QVariant's own comparison converts
// ("1" equals 1), so only the types the writer writes itself are compared; any other value
// counts as changed.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const int type = a.userType();
    // A null variant and one holding a value differ, even when their types agree.
    if (type != b.userType() || a.isNull() != b.isNull())
        return false;
    switch (type) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::QString:
        return a.toString() == b.toString();
    case QMetaType::Bool:
        return a.toBool() == b.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return a.toLongLong() == b.toLongLong();
    case QMetaType::UInt:
        return a.toUInt() == b.toUInt();
    case QMetaType::Double:
    case QMetaType::Float:
        return sameNumber(a.toDouble(), b.toDouble());
    // A false "changed" costs one more write or calculation, while a false "same" would leave old
    // text in the file. A map holding such a value can still match, but only while it shares its
    // data with the kept map.
    default:
        return false;
    }
}

bool sameMap(const QVariantMap& a, const QVariantMap& b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    // QMap runs in key order, so stepping through both maps together pairs equal keys. The size
    // check above is what lets j go without an end test of its own.
    for (auto i = a.constBegin(), j = b.constBegin(); i != a.constEnd(); ++i, ++j) {
        if (i.key() != j.key() || !sameValue(i.value(), j.value()))
            return false;
    }
    return true;
}

// Whether the kept value is still the current one. Values equal in content are shared again,
// so that the next check finds the same data and compares nothing.
template <class T>
bool same(T& kept, const T& now)
{
    // The kept value holds its own reference, so editing the live one detaches it first. Data that
    // is still shared is therefore unchanged.
    if (kept.isSharedWith(now))
        return true;
    if (!(kept == now))
        return false;
    kept = now;
    return true;
}

// Maps need their own version: their == would compare the values with QVariant's converting
// comparison, which sameValue exists to avoid.
template <>
bool same(QVariantMap& kept, const QVariantMap& now)
{
    if (!sameMap(kept, now))
        return false;
    kept = now;
    return true;
}

// A double has no shared data to ask about. As a plain function with an exact match, this is
// chosen over the template.
bool same(double& kept, const double& now)
{
    return sameNumber(kept, now);
}

struct GroupFields
{
    // Compared as an address and not followed, so it does no harm once the group is deleted.
    // Should a new group land at the same address, its fields are still compared.
    const OptionGroup* group = nullptr;
    QString optionGroup;
    QString description;
    QString price;
    QString code;
    QString notes;
    QStringList codes;
    QStringList descList;
    QVariantMap calc;
    bool manualPrice = false;
    bool isReqd = false;
    bool isMulti = false;
    bool isAdded = false;
    int multiple = 0;
    double margin = 0;
};

}

// Every member, and every group's, that writing or reviewing the item reads.
struct VeskOrderItem::Fields
{
    QString room, controls, fixType, measureType, notes, product, supplier, range, color;
    QString bandOverride, band, warning, btypeCode, fabricCode;
    QStringList warnings;
    QVariantMap calcMap, dataMap;
    int width = 0, drop = 0, fixheight = 0, multiple = 0;
    bool inches = false, inchesJob = false, notesInc = false, exclude = false, manualPrice = false;
    bool turn = false;
    // itemMargin and optsMargin serve matchesMargins alone; the item does not write them to the
    // file, so matchesText leaves them out.
    double extrasPrice = 0, itemPrice = 0, itemMargin = 0, optsMargin = 0;
    QVector<GroupFields> groups;

    // The fields as they are now.
    void take(const VeskOrderItem& item)
    {
        room = item.m_room;
        controls = item.m_bl_controls;
        fixType = item.m_bl_fixType;
        measureType = item.m_bl_measureType;
        notes = item.m_bl_notes;
        product = item.m_bl_product;
        supplier = item.m_bl_supplier;
        range = item.m_bl_range;
        color = item.m_bl_color;
        bandOverride = item.m_bl_bandOverride;
        band = item.m_bl_band;
        warning = item.m_bl_warning;
        btypeCode = item.btypeCode;
        fabricCode = item.fabricCode;
        warnings = item.m_warnings;
        calcMap = item.m_calcMap;
        dataMap = item.m_dataMap;
        width = item.m_bl_width;
        drop = item.m_bl_drop;
        fixheight = item.m_bl_fixheight;
        multiple = item.m_bl_multiple;
        inches = item.m_bl_inches;
        inchesJob = item.m_bl_inchesJob;
        notesInc = item.m_bl_notesInc;
        exclude = item.m_bl_exclude;
        manualPrice = item.m_manualPrice;
        turn = item.m_turn;
        extrasPrice = item.m_extras_price;
        itemPrice = item.m_item_price;
        itemMargin = item.m_itemMargin;
        optsMargin = item.m_optsMargin;
        const auto* model = item.m_optionsModel;
        const int count = model ? model->count() : 0;
        // Slots from an earlier take are used again, and the list shrinks or grows to the present
        // number of groups. An item without a model counts as having none.
        groups.resize(count);
        for (int i = 0; i < count; ++i) {
            const OptionGroup* g = model->at(i);
            GroupFields& f = groups[i];
            f.group = g;
            // The slot may keep old values here. They are not looked at, because sameGroups runs
            // its check only where there is a group.
            if (!g)
                continue;
            f.optionGroup = g->m_optionGroup;
            f.description = g->m_description;
            f.price = g->m_price;
            f.code = g->m_code;
            f.notes = g->m_notes;
            f.codes = g->m_codes;
            f.descList = g->m_descList;
            f.calc = g->m_optsCalcMap;
            f.manualPrice = g->m_manualPrice;
            f.isReqd = g->m_isReqd;
            f.isMulti = g->m_isMulti;
            f.isAdded = g->m_isAdded;
            f.multiple = g->m_multiple;
            f.margin = g->m_margin;
        }
    }

    // Whether every field the file text is made of is still what was taken.
    bool matchesText(const VeskOrderItem& item)
    {
        // The chain stops at the first difference. Fields passed by then may have been shared
        // again, which is harmless because they were equal; it is also why this method is not
        // const.
        const bool fields = same(room, item.m_room) && same(controls, item.m_bl_controls)
            && same(fixType, item.m_bl_fixType) && same(measureType, item.m_bl_measureType)
            && same(notes, item.m_bl_notes) && same(product, item.m_bl_product)
            && same(supplier, item.m_bl_supplier) && same(range, item.m_bl_range)
            && same(color, item.m_bl_color) && same(bandOverride, item.m_bl_bandOverride)
            && same(band, item.m_bl_band) && same(warning, item.m_bl_warning)
            && same(btypeCode, item.btypeCode) && same(fabricCode, item.fabricCode)
            && same(warnings, item.m_warnings) && same(calcMap, item.m_calcMap)
            && same(dataMap, item.m_dataMap) && width == item.m_bl_width && drop == item.m_bl_drop
            && fixheight == item.m_bl_fixheight && multiple == item.m_bl_multiple
            && inches == item.m_bl_inches && inchesJob == item.m_bl_inchesJob
            && notesInc == item.m_bl_notesInc && exclude == item.m_bl_exclude
            && manualPrice == item.m_manualPrice && turn == item.m_turn
            && same(extrasPrice, item.m_extras_price) && same(itemPrice, item.m_item_price);
        // Groups are compared last, after the item's own fields have all matched.
        return fields && sameGroups(item, [](GroupFields& f, const OptionGroup& g) {
                   return same(f.optionGroup, g.m_optionGroup)
                       && same(f.description, g.m_description) && same(f.price, g.m_price)
                       && same(f.code, g.m_code) && same(f.notes, g.m_notes)
                       && same(f.codes, g.m_codes) && same(f.descList, g.m_descList)
                       && same(f.calc, g.m_optsCalcMap) && f.manualPrice == g.m_manualPrice
                       && f.isReqd == g.m_isReqd && f.isMulti == g.m_isMulti
                       && f.isAdded == g.m_isAdded && f.multiple == g.m_multiple;
               });
    }

    // Whether the fields the review's margins are reckoned from, and the margins themselves,
    // are still what was taken.
    bool matchesMargins(const VeskOrderItem& item)
    {
        const bool fields = same(itemMargin, item.m_itemMargin)
            && same(optsMargin, item.m_optsMargin) && same(product, item.m_bl_product)
            && multiple == item.m_bl_multiple && same(calcMap, item.m_calcMap);
        // Notes, codes and flags are absent here. Editing just a group's notes makes the item's
        // text be written anew, yet keeps the margins.
        return fields && sameGroups(item, [](GroupFields& f, const OptionGroup& g) {
                   return same(f.optionGroup, g.m_optionGroup)
                       && same(f.description, g.m_description) && same(f.price, g.m_price)
                       && same(f.calc, g.m_optsCalcMap) && f.multiple == g.m_multiple
                       && same(f.margin, g.m_margin);
               });
    }

    // The same groups in the same order, each passing `check`.
    template <class Check>
    bool sameGroups(const VeskOrderItem& item, Check check)
    {
        const auto* model = item.m_optionsModel;
        const int count = model ? model->count() : 0;
        if (count != groups.size())
            return false;
        for (int i = 0; i < count; ++i) {
            const OptionGroup* g = model->at(i);
            GroupFields& f = groups[i];
            // Groups are compared by place: if A, B was taken and the model now holds B, A, this
            // fails at index 0. The options array lists them in model order, so the old text would
            // be wrong.
            if (g != f.group)
                return false;
            if (g && !check(f, *g))
                return false;
        }
        return true;
    }
};

VeskOrderItem::VeskOrderItem(VeskOrder* order)
    : QObject(order), m_optionsModel(new QQmlObjectListModel<OptionGroup>(this))
{
    clear(ClearProduct);
    // Without a settings object the item starts in millimetres.
    const bool inches =
        Utils::settings ? Utils::settings->value(QStringLiteral("jimp_b"), false).toBool() : false;
    m_bl_inches = inches;
    m_bl_inchesJob = inches;
    // Set here because clear() does not touch the count, nor the room, sizes and notes.
    m_bl_multiple = 1;
}

// Defaulted here, where Fields is complete: a unique_ptr cannot delete a type that is only
// declared.
VeskOrderItem::~VeskOrderItem() = default;

// Empties the given level and those below it by falling through the cases. ClearSupplier, for
// example, drops supplier, range and colour but keeps the product and its option groups;
// ClearProduct drops those as well.
void VeskOrderItem::clear(clearType level)
{
    // Direct stores only: the callers set the new choices next, and a signal here would run
    // selection handlers in between.
    switch (level) {
    case ClearProduct:
        m_bl_product.clear();
        dropOptionGroups();
        Q_FALLTHROUGH();
    case ClearSupplier:
        m_bl_supplier.clear();
        Q_FALLTHROUGH();
    case ClearRange:
        m_bl_range.clear();
        Q_FALLTHROUGH();
    case ClearColour:
        m_bl_color.clear();
        break;
    }
    // Reset at every level, even for a colour alone: prices, band, codes and both maps go with the
    // choice just dropped.
    m_extras_price = 0;
    m_item_price = 0;
    m_bl_bandOverride.clear();
    m_bl_band.clear();
    m_bl_warning.clear();
    m_manualPrice = false;
    btypeCode.clear();
    fabricCode.clear();
    m_calcMap.clear();
    m_dataMap.clear();
}

void VeskOrderItem::dropOptionGroups()
{
    if (!m_optionsModel)
        return;
    // The pointers are gathered before the model is cleared, since afterwards it can no longer
    // list them.
    QList<OptionGroup*> groups;
    for (int i = 0; i < m_optionsModel->count(); ++i)
        groups.append(m_optionsModel->at(i));
    m_optionsModel->clear();
    // Later, not now: QML may be running in a signal of one of these groups.
    for (OptionGroup* group : groups) {
        // Only groups parented to this item are its to delete; one with another parent just leaves
        // the list.
        if (group && group->parent() == this)
            group->deleteLater();
    }
}

// Takes out the first group of exactly this name; when there is none, nothing happens.
void VeskOrderItem::dropOptionGroup(const QString& groupName)
{
    OptionGroup* group = getOptionGroup(groupName);
    if (!group)
        return;
    m_optionsModel->remove(group);
    if (group->parent() == this)
        group->deleteLater();
}

// Copies the choices, units, data map and option groups. Room, sizes, notes, count, prices and
// calc map stay the target's own, which is why the order runs processOrderItem after copying to
// existing items.
void VeskOrderItem::copyFrom(const VeskOrderItem& src)
{
    // Copying onto itself would drop the item's groups below before they could be read.
    if (&src == this)
        return;
    // Set from product down to colour. These setters can signal and so run selection handlers;
    // each lower choice is set after the ones it hangs on.
    set_bl_product(src.m_bl_product);
    set_bl_supplier(src.m_bl_supplier);
    set_bl_range(src.m_bl_range);
    set_bl_color(src.m_bl_color);

    m_turn = src.m_turn;
    m_bl_band = src.m_bl_band;
    set_bl_bandOverride(src.m_bl_bandOverride);
    m_bl_inches = src.m_bl_inches;
    m_bl_inchesJob = src.m_bl_inchesJob;
    m_dataMap = src.m_dataMap;

    dropOptionGroups();
    QList<OptionGroup*> copies;
    for (int i = 0; i < src.m_optionsModel->count(); ++i) {
        const OptionGroup* from = src.m_optionsModel->at(i);
        if (!from)
            continue;
        // New objects rather than shared pointers: each item owns its groups, so editing or
        // dropping them in one item leaves the other as it was.
        auto* group = new OptionGroup(this);
        group->m_descList = from->m_descList;
        group->m_description = from->m_description;
        group->m_manualPrice = from->m_manualPrice;
        group->m_price = from->m_price;
        group->m_multiple = from->m_multiple;
        group->m_optionGroup = from->m_optionGroup;
        group->m_codes = from->m_codes;
        group->m_isMulti = from->m_isMulti;
        group->m_isReqd = from->m_isReqd;
        group->m_optsCalcMap = from->m_optsCalcMap;
        copies.append(group);
    }
    // Appended once all are filled, so a view on the model meets no half-copied group.
    for (OptionGroup* group : copies)
        m_optionsModel->append(group);
}

// The match is exact in case and the first one wins. The pointer still belongs to the item and may
// be null, so callers check it.
OptionGroup* VeskOrderItem::getOptionGroup(QString groupName) const
{
    for (int i = 0; i < m_optionsModel->count(); ++i) {
        OptionGroup* group = m_optionsModel->at(i);
        if (group && group->optionGroup() == groupName)
            return group;
    }
    return nullptr;
}

// Case is ignored here, unlike in getOptionGroup: "astragal" finds a group named "Astragal". No
// match gives an empty list.
QStringList VeskOrderItem::getDescList(QString optionGroup) const
{
    for (int i = 0; i < m_optionsModel->count(); ++i) {
        const OptionGroup* group = m_optionsModel->at(i);
        if (group && group->optionGroup().compare(optionGroup, Qt::CaseInsensitive) == 0)
            return group->descList();
    }
    return {};
}

QString VeskOrderItem::getGroupDescription(const QString& groupName) const
{
    const OptionGroup* group = getOptionGroup(groupName);
    return group ? group->description() : QString();
}

// Empty stands both for a missing group and for a group without a code.
QString VeskOrderItem::getGroupCode(const QString& groupName) const
{
    const OptionGroup* group = getOptionGroup(groupName);
    return group ? group->m_code : QString();
}

QString VeskOrderItem::itemInfo(int optionIndex) const
{
    const auto size = [this](int mm) {
        return m_bl_inches ? Utils::mm2Inches(mm) + QStringLiteral("in")
                           : QStringLiteral("%1mm").arg(mm);
    };
    QStringList parts;
    // Either size brings in the width, but the height needs a drop above 0. In millimetres, width
    // 1200 and drop 0 give just "1200mm", while width 0 and drop 900 give "0mm" and "900mm".
    if (m_bl_width > 0 || m_bl_drop > 0) {
        parts << QStringLiteral("<br>Width:") << size(m_bl_width);
        if (m_bl_drop > 0)
            parts << QStringLiteral("Height: ") << size(m_bl_drop);
    }
    // An optionIndex of -1 asks about the item as a whole and adds its price, if above 0, with two
    // decimals: 12.5 reads 12.50. A price set by hand is shown in blue.
    if (optionIndex == -1 && m_item_price > 0) {
        // The font tag is left open, as the calculators have always shown it.
        parts << QStringLiteral("<br>Current Price: <b>%1%2</b>")
                     .arg(m_manualPrice ? QStringLiteral("<font color='blue'>") : QString(),
                          QString::number(m_item_price, 'f', 2));
    }
    return Utils::joinParts(parts, QStringLiteral(" "));
}

// The result tells whether the text was taken as new, and the signal goes out only then.
bool VeskOrderItem::assign_panelsDesc(const QString& panelsDesc)
{
    if (!PropertyUpdate::update(m_panelsDesc, panelsDesc))
        return false;
    emit panelsDescChanged(m_panelsDesc);
    return true;
}

// Stored without a change signal, once PropertyUpdate::finite has passed the amount.
void VeskOrderItem::store_extras_price(double extras_price)
{
    m_extras_price = PropertyUpdate::finite(extras_price);
}

// clear() and read() store into the members directly and do not pass through these setters.
VLO_DEFINE_SETTER(VeskOrderItem, set_room, room, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_width, bl_width, int)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_drop, bl_drop, int)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_fixheight, bl_fixheight, int)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_inches, bl_inches, bool)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_inchesJob, bl_inchesJob, bool)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_controls, bl_controls, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_fixType, bl_fixType, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_measureType, bl_measureType, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_notes, bl_notes, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_notesInc, bl_notesInc, bool)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_multiple, bl_multiple, int)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_product, bl_product, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_supplier, bl_supplier, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_range, bl_range, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_color, bl_color, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_bandOverride, bl_bandOverride, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_band, bl_band, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_warning, bl_warning, const QString&)
VLO_DEFINE_SETTER(VeskOrderItem, set_bl_exclude, bl_exclude, bool)
VLO_DEFINE_AMOUNT_SETTER(VeskOrderItem, set_item_price, item_price)
VLO_DEFINE_SETTER(VeskOrderItem, set_manualPrice, manualPrice, bool)
VLO_DEFINE_SETTER(VeskOrderItem, set_calcMap, calcMap, const QVariantMap&)
VLO_DEFINE_SETTER(VeskOrderItem, set_dataMap, dataMap, const QVariantMap&)

void VeskOrderItem::write(QJsonObject& json) const
{
    // Goes through the text writer as well, so a single list of members serves both forms.
    OrderJsonWriter out;
    write(out);
    out.takeInto(json);
}

// Although const, this renews the kept text and its snapshot, so two threads must not write the
// same item at once.
void VeskOrderItem::write(OrderJsonWriter& out) const
{
    // Two saves with no edit between them use the same text. Changing the width from 1200 to 1210
    // fails the match, and the item is written out in full again.
    if (m_textFields && !m_keptText.isEmpty() && m_textFields->matchesText(*this)) {
        out.element(m_keptText);
        return;
    }
    // The writer may already hold other parts of the order; start marks where this item's text
    // begins, so that elementSince keeps no more than that.
    const qint64 start = out.size();
    // Asked before writing and again after, because a member written in between may upset the
    // order or exceed the limit.
    const bool whole = out.ordered() && !out.failed();
    _writeFields(out);
    // Text that the writer will re-sort, or that did not fit, is not kept.
    if (!whole || !out.ordered() || out.failed()) {
        // Snapshot and text are dropped as a pair; the next write then lists every member again.
        m_textFields.reset();
        m_keptText.clear();
        return;
    }
    // Taken after writing: writing drops the groups' empty calc entries.
    if (!m_textFields)
        m_textFields = std::make_unique<Fields>();
    m_textFields->take(*this);
    m_keptText = out.elementSince(start);
}

// False until keepMargins has run once, so the first review has to reckon the margins.
bool VeskOrderItem::marginsKept() const
{
    return m_marginFields && m_marginFields->matchesMargins(*this);
}

// To be called once the margins are set: the snapshot takes the results along with the values
// behind them, and one taken earlier would not match afterwards.
void VeskOrderItem::keepMargins()
{
    if (!m_marginFields)
        m_marginFields = std::make_unique<Fields>();
    m_marginFields->take(*this);
}

void VeskOrderItem::_writeFields(OrderJsonWriter& out) const
{
    // Members in key order, as the file lists them.
    out.beginObject();
    out.set("band", m_bl_band);
    out.set("bandOverride", m_bl_bandOverride);
    out.set("btypeCode", btypeCode);
    // An empty map is left out, here and for "data". On reading, an absent key leaves the map as
    // it is, which is empty in a new item.
    if (!m_calcMap.isEmpty())
        out.map("calc", m_calcMap);
    out.set("color", m_bl_color);
    out.set("controls", m_bl_controls);
    if (!m_dataMap.isEmpty())
        out.map("data", m_dataMap);
    out.set("drop", m_bl_drop);
    out.set("excl", m_bl_exclude);
    out.text("extras_price", OrderJson::amountText(m_extras_price));
    out.set("fabricCode", fabricCode);
    // Capitals sort before small letters, so "fixType" stands ahead of "fixheight". A new member
    // has to be put in its place by the same rule.
    out.set("fixType", m_bl_fixType);
    out.set("fixheight", m_bl_fixheight);
    out.set("inches", m_bl_inches);
    out.set("inchesJ", m_bl_inchesJob);
    out.text("item_price", OrderJson::amountText(m_item_price));
    out.set("man_price", m_manualPrice);
    out.set("measureType", m_bl_measureType);
    // A count of 1 is not written; read() raises any value below 1 back to 1.
    if (m_bl_multiple >= 2)
        out.set("mult", m_bl_multiple);
    out.set("notes", m_bl_notes);
    out.set("notesInc", m_bl_notesInc);
    out.beginArray("options");
    for (int i = 0; i < m_optionsModel->count(); ++i) {
        if (OptionGroup* group = m_optionsModel->at(i))
            group->write(out);
    }
    out.endArray();
    out.set("product", m_bl_product);
    out.set("range", m_bl_range);
    out.set("room", m_room);
    out.set("supplier", m_bl_supplier);
    out.set("turn", m_turn);
    out.set("warnings", m_warnings);
    out.set("width", m_bl_width);
    out.endObject();
}

// Meant for a newly made item: warnings and option groups are appended, so reading twice into one
// item would double them. Members are stored directly, without change signals.
void VeskOrderItem::read(const QJsonObject& json)
{
    m_room = OrderJson::text(json, "room");
    m_bl_width = OrderJson::integer(json, "width");
    m_bl_drop = OrderJson::integer(json, "drop");
    m_bl_fixheight = OrderJson::integer(json, "fixheight");
    m_bl_inches = OrderJson::flag(json, "inches");
    m_bl_inchesJob = OrderJson::flag(json, "inchesJ");
    m_bl_controls = OrderJson::text(json, "controls");
    m_bl_fixType = OrderJson::text(json, "fixType");
    m_bl_measureType = OrderJson::text(json, "measureType");
    m_turn = OrderJson::flag(json, "turn");
    m_bl_notes = OrderJson::text(json, "notes");
    m_bl_notesInc = OrderJson::flag(json, "notesInc");
    const int mult = OrderJson::integer(json, "mult");
    m_bl_multiple = mult < 1 ? 1 : mult;
    m_bl_product = OrderJson::text(json, "product");
    m_bl_supplier = OrderJson::text(json, "supplier");
    m_bl_range = OrderJson::text(json, "range");
    m_bl_color = OrderJson::text(json, "color");
    m_extras_price = OrderJson::itemAmount(json, "extras_price");
    m_item_price = OrderJson::itemAmount(json, "item_price");
    m_manualPrice = OrderJson::flag(json, "man_price");
    m_bl_exclude = OrderJson::flag(json, "excl");
    m_bl_bandOverride = OrderJson::text(json, "bandOverride");
    m_bl_band = OrderJson::text(json, "band");
    // A missing key, or a value that is no array, gives an empty array and adds no warnings.
    const QJsonArray warnings = json.value(QLatin1String("warnings")).toArray();
    for (const QJsonValue& w : warnings)
        m_warnings.append(w.toString());
    btypeCode = OrderJson::text(json, "btypeCode");
    fabricCode = OrderJson::text(json, "fabricCode");
    // A present key never holds an undefined value: one lookup tells both.
    const QJsonValue calc = json.value(QLatin1String("calc"));
    if (!calc.isUndefined())
        m_calcMap = OrderJson::map(calc);
    const QJsonValue data = json.value(QLatin1String("data"));
    if (!data.isUndefined())
        m_dataMap = OrderJson::map(data);

    // The mere presence of "extras" marks the older form. Its arrays then supply the groups, and
    // an "options" array in the same object is not read.
    if (json.contains(QLatin1String("extras"))) {
        extrasToOptions(json);
        return;
    }
    QList<OptionGroup*> groups;
    const QJsonArray options = json.value(QLatin1String("options")).toArray();
    for (const QJsonValue& v : options) {
        auto* group = new OptionGroup(this);
        // An entry that is no object reads as an empty one, so it still becomes a group.
        group->read(v.toObject());
        groups.append(group);
    }
    m_optionsModel->append(groups);
}

// The four arrays run in parallel: index i gives one extra's description, group name, price and
// manual flag. Where a shorter array has no entry, Qt returns an undefined value, which reads as
// empty text, 0 or false.
void VeskOrderItem::extrasToOptions(const QJsonObject& json)
{
    const QJsonArray extras = json.value(QLatin1String("extras")).toArray();
    const QJsonArray names = json.value(QLatin1String("extrasGps")).toArray();
    const QJsonArray prices = json.value(QLatin1String("extrasPrices")).toArray();
    const QJsonArray manual = json.value(QLatin1String("extrasPricesMan")).toArray();
    // Files of that age held at most eight extras; anything further is not read.
    QList<OptionGroup*> groups;
    for (int i = 0; i < 8 && i < extras.size(); ++i) {
        const QString description = extras.at(i).toString();
        // A blank slot is skipped while i moves on, so the other arrays stay in step. Extras
        // "Motor", "", "Remote" with prices 120, 0, 35.5 become two groups priced "120.00" and
        // "35.50".
        if (description.isEmpty())
            continue;
        auto* group = new OptionGroup(this);
        group->m_description = description;
        group->m_optionGroup = names.at(i).toString();
        // A price of zero or less, or one not stored as a number, becomes empty text rather than
        // "0.00".
        const double price = prices.at(i).toDouble();
        group->m_price =
            std::isfinite(price) && price > 0 ? QString::number(price, 'f', 2) : QString();
        group->m_manualPrice = manual.at(i).toBool();
        // The older arrays read here have no count, so each extra counts once.
        group->m_multiple = 1;
        groups.append(group);
    }
    m_optionsModel->append(groups);
}
