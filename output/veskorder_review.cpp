// Review lines: the priced, line-by-line description of one item.
#include "order/veskorder.h"

#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorderitem.h"

#include <QVariantMap>

#include <cmath>

namespace {

const QString kMainHeading = QStringLiteral("<b>Varlo Shutter</b>");
const QString kSecondHeading = QStringLiteral("<b>Snugra Shutter</b>");
const QString kSizeLine = QStringLiteral("Width: %1mm Height: %2mm");
const QString kControlLine = QStringLiteral("Control: %1");
const QString kDataLine = QStringLiteral("%1: %2|||");
const QString kPreAssembled = QStringLiteral("Pre-assembled: true|||");

// A map number; missing keys and values that are not finite numbers read as 0.
double number(const QVariantMap& map, const QString& key)
{
    // A missing key gives an invalid variant and ends here. Text goes through Utils::textToDouble,
    // while other types use the variant's own conversion.
    const QVariant v = map.value(key);
    if (!v.isValid())
        return 0;
    bool ok = false;
    const double d = v.userType() == QMetaType::QString ? Utils::textToDouble(v.toString(), &ok)
                                                        : v.toDouble(&ok);
    // A failed conversion, an infinity or a NaN becomes 0, so one bad entry cannot spread through
    // the sums built on it.
    return ok && std::isfinite(d) ? d : 0;
}

struct MapPrice
{
    double rrp = 0;
    double discount = 0;
    double margin = 0;
    double price = 0;
};

// Trade example: tradePrice 100, tradeDisc 20, markup 50, VAT 20 and custDiscPcnt 10 give net 80,
// sell 120, rrp 144, margin 120 * 0.9 - 80 = 28 and price 129.6. Without trade, rrp 200 with
// allChange 10 and bandChange 5 gives 200 * 1.1 * 1.05 = 231, and the margin stays 0.
MapPrice priceOf(const QVariantMap& map)
{
    MapPrice p;
    p.discount = number(map, QStringLiteral("custDiscPcnt"));
    const double f = 1 - p.discount / 100;
    if (map.value(QStringLiteral("trade")).toBool()) {
        const double net = number(map, QStringLiteral("tradePrice"))
            * (1 - number(map, QStringLiteral("tradeDisc")) / 100);
        const double sell = net * (1 + number(map, QStringLiteral("markup")) / 100);
        const double vat = map.value(QStringLiteral("applyVat")).toBool()
            ? 1 + number(map, QStringLiteral("vatRate")) / 100
            : 1;
        p.rrp = sell * vat;
        // The margin is taken from the sell price before VAT, with the customer's discount off. It
        // goes negative when the discount outweighs the markup.
        p.margin = sell * f - net;
    } else {
        p.rrp = number(map, QStringLiteral("rrp"))
            * (1 + number(map, QStringLiteral("allChange")) / 100)
            * (1 + number(map, QStringLiteral("bandChange")) / 100);
    }
    p.price = p.rrp * f;
    return p;
}

// The result starts with a bar so that it can be appended straight to a line's text. The order is
// rrp, discount, margin, price.
QString cells(double rrp, double discount, double margin, double price)
{
    return QLatin1Char('|') + Utils::doubleToString(rrp) + QLatin1Char('|')
        + Utils::doubleToString(discount) + QLatin1Char('|') + Utils::doubleToString(margin)
        + QLatin1Char('|') + Utils::doubleToString(price);
}

// Values from the catalogue, the screens and order files: a '|' would shift the cells and the
// screen shows the first cell as rich text.
QString safe(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('|'), QLatin1Char('/'));
    return t.toHtmlEscaped();
}

}

// A missing model, a row out of range or a null item gives an empty list. The call is more than a
// read: _reviewItem also stores fresh margins in the item and its groups.
QStringList VeskOrder::reviewData(int row)
{
    if (!m_orderItemsModel || row < 0 || row >= m_orderItemsModel->count())
        return {};
    VeskOrderItem* item = m_orderItemsModel->at(row);
    if (!item)
        return {};
    QStringList lines;
    _reviewItem(*item, &lines);
    return lines;
}

// With a null `lines` no text is built and only the margins are stored. m_itemMargin and each
// group's m_margin hold the margin of one unit, while m_optsMargin is a sum with the multiples
// already applied.
void VeskOrder::_reviewItem(VeskOrderItem& item, QStringList* lines)
{
    const bool secondLine = Utils::isSecondLine(item.bl_product());
    if (lines)
        lines->append(secondLine ? kSecondHeading : kMainHeading);

    const int m = item.bl_multiple() > 0 ? item.bl_multiple() : 1;
    const MapPrice own = priceOf(item.calcMap());
    if (lines) {
        // Money is multiplied by the item's multiple; the discount is a percentage and stays as it
        // is.
        lines->append(kSizeLine.arg(item.bl_width()).arg(item.bl_drop())
                      + cells(own.rrp * m, own.discount, own.margin * m, own.price * m));
    }
    item.m_itemMargin = own.margin;

    const QString controls = item.bl_controls();
    if (lines && !controls.isEmpty()
        && !controls.contains(QLatin1String("select in"), Qt::CaseInsensitive))
        lines->append(kControlLine.arg(safe(controls)));

    // Applies to the second line alone: a handle type whose description begins with "no" hides the
    // handle groups and the handle entries of the data map below.
    const bool noHandle = secondLine
        && item.getGroupDescription(QStringLiteral("Handle Type"))
               .startsWith(QLatin1String("no"), Qt::CaseInsensitive);

    double optsMargin = 0;
    const auto* groups = item.optionsModel();
    for (int i = 0; groups && i < groups->count(); ++i) {
        OptionGroup* group = groups->at(i);
        if (!group)
            continue;
        const QString name = group->optionGroup();
        const QString description = group->description();
        // Groups skipped here or by the handle test get no line, add nothing to optsMargin and
        // keep the m_margin they had.
        if (description.isEmpty() || name.endsWith(QLatin1Char('-')))
            continue;
        if (noHandle && name.startsWith(QLatin1String("Handle"), Qt::CaseInsensitive))
            continue;

        MapPrice p = priceOf(group->optsCalcMap());
        // Without a catalogue price the group's own price text counts, if above 0.001. It serves
        // as both rrp and price, so no discount is taken off it, though the discount cell still
        // shows the map's value.
        if (p.rrp == 0) {
            const double typed = Utils::textToDouble(group->price());
            if (typed > 0.001) {
                p.rrp = typed;
                p.price = typed;
            }
        }
        // Multiples combine: a group multiple of 2 on an item multiple of 3 gives n = 6. Values
        // below 1 count as 1.
        const double n = double(group->multiple() > 0 ? group->multiple() : 1) * m;
        if (lines) {
            // The pieces are joined with spaces, so name "Trim", description "White" and multiple
            // 2 read "Trim : White : x 2". A description equal to the name is not repeated.
            QStringList parts{safe(name)};
            if (description != name)
                parts.append(QStringLiteral(": ") + safe(description));
            if (group->isMulti())
                parts.append(QStringLiteral(": x %1").arg(group->multiple()));
            QString text = parts.join(QLatin1Char(' '));
            text.replace(QLatin1String("true"), QLatin1String("Yes"));
            lines->append(text + cells(p.rrp * n, p.discount, p.margin * n, p.price * n));
        }
        group->m_margin = p.margin;
        optsMargin += p.margin * n;
    }

    if (lines) {
        const QVariantMap data = item.dataMap();
        for (auto it = data.cbegin(); it != data.cend(); ++it) {
            if (noHandle && it.key().startsWith(QLatin1String("Handle")))
                continue;
            QString key = it.key();
            key.replace(QLatin1Char('_'), QLatin1Char(' '));
            // Both texts go in through one arg call, so a "%2" inside the key is not taken for a
            // placeholder.
            lines->append(kDataLine.arg(safe(key), safe(it.value().toString())));
        }
        // The presence of the key decides, whatever its value.
        if (!secondLine && !data.contains(QStringLiteral("Flatpack")))
            lines->append(kPreAssembled);
    }

    item.m_optsMargin = optsMargin;
}
