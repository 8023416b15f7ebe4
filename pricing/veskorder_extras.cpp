// Option (extras) pricing: each option group priced from its option table.
#include "order/veskorder.h"

#include "foundation/appsettings.h"
#include "foundation/csvparser.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorderitem.h"
#include "pricing/catalogue.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An option row can hold two priced parts, each a pair of method and cost. _calcExtrasCost reads
// the four columns in the order a, a, b, b.
const QString kPricingA = QStringLiteral("pricing a");
const QString kCostA = QStringLiteral("cost a");
const QString kPricingB = QStringLiteral("pricing b");
const QString kCostB = QStringLiteral("cost b");
const QString kRearCovers = QStringLiteral("RearCovers");
const QString kBuildOut = QStringLiteral("Build Out");
const QString kCustomBuildout = QStringLiteral("CustomBuildout");

// Pricing stores the calculation of an option without telling the screens.
void storeCalcMap(OptionGroup* group, const QVariantMap& map)
{
    // Signals are blocked only until this function returns, when the blocker goes out of scope.
    const QSignalBlocker quiet(group);
    group->set_optsCalcMap(map);
}

// The number a price is divided by to take the tax out. A rate of 20 gives 1.2, so 120 becomes
// 100; when prices include tax the factor is 1 and the division changes nothing.
double taxFactor(bool exVat)
{
    if (!exVat)
        return 1;
    return 1
        + Catalogue::numberSetting(Utils::localSettings->value(QStringLiteral("vr_d")), 20) / 100;
}

}

// Finds the row of the chosen option in the group's table and adds up its two priced parts.
// Anything that cannot be found, from the product folder to the row itself, prices as 0 and not as
// an error.
double VeskOrder::_calcExtrasCost(const QString& optionGroup, const QString& optionName)
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item || optionGroup.isEmpty() || optionName.isEmpty())
        return 0;
    const QString dir = Catalogue::productDir(item->bl_product());
    // The group name becomes part of a file path below, so it must be a plain name.
    if (dir.isEmpty() || !Utils::isPlainName(optionGroup))
        return 0;
    // The shared pointer has to live as long as the reference taken from it, or the table could be
    // released while it is being read.
    const std::shared_ptr<const csvParser> kept =
        _catalogueTable(dir + QStringLiteral("/Extras/") + optionGroup);
    const csvParser& table = *kept;
    if (table.rows.isEmpty())
        return 0;
    const QStringList row = table.selectWhere({kPricingA, kCostA, kPricingB, kCostB},
                                              {QStringLiteral("extra")}, {optionName});
    if (row.size() < 4)
        return 0;

    // The pair calculation takes a pointer it may write through. Working on a copy keeps
    // optionGroup intact for the lookup further down.
    QString group = optionGroup;
    const double a = _calcExtrasPair(row.at(0), row.at(1), &group);
    const double b = _calcExtrasPair(row.at(2), row.at(3), &group);
    if (b > 0) {
        // Two priced parts have no single calculation to show.
        if (OptionGroup* og = item->getOptionGroup(optionGroup))
            storeCalcMap(og, QVariantMap{{QStringLiteral("trade"), false}});
    }
    return a + b;
}

// Prices one method and cost pair. "price table" reads the cost as a table name; the other methods
// need a number there. Most branches also store their calculation on the group, and an unknown
// method or a failed lookup gives 0.
double VeskOrder::_calcExtrasPair(QString pricing, const QString& cost, QString* group)
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item || !group || pricing.isEmpty() || cost.isEmpty())
        return 0;
    const QString method = pricing.toLower();
    OptionGroup* og = item->getOptionGroup(*group);
    if (!og) {
        qDebug() << "_calcExtrasPair Failed to find extrasGroup" << *group;
        return 0;
    }
    const QString dir = Catalogue::productDir(item->bl_product());
    if (dir.isEmpty())
        return 0;
    const QString pricesDir = dir + QStringLiteral("/Extras/Prices/");
    // A working copy: changes reach the group only through storeCalcMap.
    QVariantMap calcMap = og->optsCalcMap();
    const double w = item->bl_width();
    const double d = item->bl_drop();

    if (method == QLatin1String("price table")) {
        // A cost cell that is not a plain name names no table.
        if (!Utils::isPlainName(cost))
            return 0;
        QString path = pricesDir + cost;
        // The table named by the cost alone is preferred. Only if that file is missing is the band
        // added: cost "Trim" with band "B" looks for "Trim" and then for "Trim_B".
        const QString banded = cost + QLatin1Char('_') + item->bl_band();
        if (!QFileInfo::exists(path + QStringLiteral(".csv"))) {
            if (!Utils::isPlainName(banded))
                return 0;
            path = pricesDir + banded;
        }
        const double price =
            _priceFromCsv(path, item->bl_width(), item->bl_drop(), calcMap, nullptr, group);
        storeCalcMap(og, calcMap);
        // A price that is infinite or not a number would spoil the item's whole total, so it
        // counts as 0.
        return std::isfinite(price) ? price : 0;
    }

    bool ok = false;
    const double n = Utils::textToDouble(cost, &ok);
    if (!ok) {
        qWarning().noquote() << QStringLiteral("Extras: has invalid price: ") + cost;
        return 0;
    }
    const double factor = taxFactor(exVat());
    const QString ratePath = pricesDir + cost.trimmed() + QStringLiteral(".csv");

    double price = 0;
    if (method.contains(QLatin1String("percent"))) {
        // A share of the item's final price: neither markup nor tax removal again.
        QVariantMap copy = item->calcMap();
        if (copy.value(QStringLiteral("trade")).toBool()) {
            // The trade price is cut to the same share as the price: 10 percent of a trade price
            // of 200 is stored as 20.
            copy[QStringLiteral("tradePrice")] =
                n * copy.value(QStringLiteral("tradePrice")).toDouble() / 100;
        }
        storeCalcMap(og, copy);
        // Reads the item's price as it stands, so the main price has to be set before the extras
        // are worked out.
        price = item->item_price() * n / 100;
        return std::isfinite(price) ? price : 0;
    }
    if (method.startsWith(QLatin1String("inc width "))) {
        // The extra cost of the enlarged size: the same band table at both sizes, so the
        // markup, tax removal and minimum charge are applied once, inside each price.
        const QString band = item->bl_band();
        if (!Utils::isPlainName(band))
            return 0;
        const QString table = dir + QStringLiteral("/Prices/") + band;
        // Starts as not-a-number to act as a marker: if it is unchanged after the call, no rate
        // was found and the difference below would mean nothing.
        double rate = std::numeric_limits<double>::quiet_NaN();
        const double own =
            _priceFromCsv(table, item->bl_width(), item->bl_drop(), calcMap, &rate, nullptr);
        storeCalcMap(og, calcMap);
        if (std::isnan(rate)) {
            qDebug() << "inc width: no rate in the band table" << band;
            return 0;
        }
        // The extra is added on both sides, so a width of 1000 with n = 50 becomes 1100. The cap
        // is needed because converting a double beyond the int range is undefined.
        const double wide = std::min<double>(w + 2 * n, std::numeric_limits<int>::max());
        const double deep = std::min<double>(d + 2 * n, std::numeric_limits<int>::max());
        if (!(wide > 0 && deep > 0))
            return 0;
        // The larger size is priced with its own copy of the map, so the calculation stored on the
        // group stays that of the real size.
        QVariantMap scratch = calcMap;
        const double larger = _priceFromCsv(table, int(wide), int(deep), scratch, nullptr, nullptr);
        price = larger - own;
        // If the larger size is not dearer the option costs nothing; it never lowers the total.
        return std::isfinite(price) && price > 0 ? price : 0;
    }

    // Stays true only for a known method. Otherwise the price is 0 and the group's stored
    // calculation is not touched.
    bool marked = true;
    if (method == QLatin1String("fixed")) {
        price = n;
    } else if (method == QLatin1String("height") || method == QLatin1String("drop")) {
        // Sizes are in millimetres and rates per metre: a rate of 10 with a drop of 1500 gives 15.
        price = n * d / 1000;
    } else if (method == QLatin1String("width")) {
        price = n * w / 1000;
    } else if (method == QLatin1String("perimeter")) {
        // With a rate of 5, a width of 1000 and a drop of 1500 this is 5 * 2 * 2500 / 1000 = 25.
        price = n * 2 * (w + d) / 1000;
        if (*group == kRearCovers)
            price = rearCoversCost(price, n);
    } else if (method == QLatin1String("area")) {
        // Square millimetres to square metres: a rate of 40 at 1000 by 1500 gives 60.
        price = n * w * d / 1000000;
    } else {
        marked = false;
    }
    if (marked) {
        price = _applyMarkup(price, ratePath, calcMap, group);
        // This entry has to be set before the map is stored, as later changes to the local copy
        // would be lost.
        if (method == QLatin1String("fixed")
            && !Utils::localSettings->value(QStringLiteral("incExtras_b"), true).toBool())
            calcMap[QStringLiteral("custDiscPcnt")] = 100;
        storeCalcMap(og, calcMap);
    }
    price /= factor;
    return std::isfinite(price) ? price : 0;
}

// Prices only the sides without a custom build-out. At a rate of 5, a width of 1000 and a drop of
// 1500, "L:20mm" leaves one upright and two level covers: (1500 + 2000) * 5 / 1000 = 17.5 in place
// of 25. If there is no build-out information the perimeter price is returned as it came.
double VeskOrder::rearCoversCost(double perimeterPrice, double rate)
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return perimeterPrice;
    const OptionGroup* buildOut = item->getOptionGroup(kBuildOut);
    if (!buildOut)
        return perimeterPrice;
    if (buildOut->description().contains(QLatin1String("All")))
        return 0;
    const QVariantMap data = item->dataMap();
    if (!data.contains(kCustomBuildout))
        return perimeterPrice;

    // A side counts only when a digit follows the colon, so a letter without a size takes no cover
    // off.
    static const QRegularExpression sideLR(QStringLiteral("[LR]:\\d"));
    static const QRegularExpression sideTB(QStringLiteral("[TB]:\\d"));
    const QString sides = data.value(kCustomBuildout).toString();
    const auto count = [&sides](const QRegularExpression& re) {
        int c = 0;
        for (auto it = re.globalMatch(sides); it.hasNext(); it.next())
            ++c;
        // A side named twice is still one side: never more covers taken off than exist.
        return std::min(c, 2);
    };
    const double cLR = count(sideLR);
    const double cTB = count(sideTB);
    // Left and right covers run along the drop, top and bottom covers along the width.
    return ((2 - cLR) * item->bl_drop() + (2 - cTB) * item->bl_width()) * rate / 1000;
}

// Prices each group, stores the sum and then writes the line total. The item's own price must be
// set beforehand, because percentage options and the total both read it.
void VeskOrder::calcBlindOptionCosts()
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    double extras = 0;
    const auto* groups = item->optionsModel();
    for (int i = 0; groups && i < groups->count(); ++i) {
        OptionGroup* group = groups->at(i);
        // Screen-only choice lists are never shown, so they carry no price.
        if (!group || group->optionGroup().endsWith(QLatin1Char('-')))
            continue;
        double unit = 0;
        // A price typed by the user is read back from its text and left as it is; any other price
        // is worked out again and overwritten.
        if (group->manualPrice()) {
            unit = Utils::textToDouble(group->price());
        } else {
            unit = _calcExtrasCost(group->optionGroup(), group->description());
            group->set_price(priceText(unit));
        }
        // The unrounded unit price is summed, while the group shows two decimals. The quantity
        // counts only for multi groups.
        extras += group->isMulti() ? unit * group->multiple() : unit;
    }
    // Must come before the total, which reads extras_price() back. An item price of 100 with
    // extras of 15 and a quantity of 3 gives 345.
    item->store_extras_price(extras);
    assign_blindpriceex(
        priceText(item->bl_multiple() * (item->extras_price() + item->item_price())));
}
