// Price bands, price tables, typed prices, markup, trade discount and tax.
#include "order/veskorder.h"

#include "foundation/appsettings.h"
#include "foundation/csvparser.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/veskorderitem.h"
#include "pricing/catalogue.h"

#include <QDebug>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

// All three texts contain " price". _calcBindCost searches for that, so a width or drop warning
// keeps the general one from being added as well; keep the word when rewording them.
const QString kNoPrice = QStringLiteral("No price for this width and drop");
const QString kWidthOverMax = QStringLiteral("Width is greater than maximum in price band (%1mm).");
const QString kDropOverMax = QStringLiteral("Drop is greater than maximum in price band (%1mm).");

const QString kTrade = QStringLiteral("trade");
const QString kTradePrice = QStringLiteral("tradePrice");
const QString kTradeDisc = QStringLiteral("tradeDisc");
const QString kMarkup = QStringLiteral("markup");
const QString kVatRate = QStringLiteral("vatRate");
const QString kApplyVat = QStringLiteral("applyVat");
const QString kRrp = QStringLiteral("rrp");
const QString kAllChange = QStringLiteral("allChange");
const QString kBandChange = QStringLiteral("bandChange");

// A table size cell rounded to whole millimetres (halves away from zero); false for a label.
bool roundedSize(const QString& cell, double& value)
{
    if (!Catalogue::decimal(cell, value))
        return false;
    // Rounding lets a size of 1199.6 still serve a blind of 1200.
    value = std::round(value);
    return true;
}

}

// An override wins over the band from the range table, even a single space, which manualBlindPrice
// sets and which _calcBindCost treats as no band.
QString VeskOrder::_priceBand() const
{
    if (!_currentOrderItem)
        return Catalogue::noBand();
    const QString override = _currentOrderItem->bl_bandOverride();
    return override.isEmpty() ? _currentOrderItem->bl_band() : override;
}

// Prices the current item from its band table, or just shows the price if it was set by hand. It
// relies on _processRangeProperties having set the band earlier in the same run. A missing band or
// size leaves the price at 0 without a warning from here.
void VeskOrder::_calcBindCost()
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    if (item->manualPrice()) {
        assign_blindprice(priceText(item->item_price()));
        return;
    }
    if (item->item_price() != 0)
        item->set_item_price(0);

    const QString band = _priceBand();
    const int w = item->bl_width();
    const int d = item->bl_drop();
    double price = 0;
    if (!band.trimmed().isEmpty() && d > 0 && w > 0) {
        const QString dir = Catalogue::productDir(item->bl_product());
        // A band or product that is not a plain name is a missing table.
        if (!dir.isEmpty() && Utils::isPlainName(band)) {
            // _priceFromCsv fills this copy with the percentages and base price it used; without
            // handing it back the item would keep the old ones.
            QMap<QString, QVariant> calcMap = item->calcMap();
            price = _priceFromCsv(dir + QStringLiteral("/Prices/") + band, w, d, calcMap, nullptr,
                                  nullptr);
            item->set_calcMap(calcMap);
        }
        if (price == 0) {
            const bool quoted = std::any_of(
                item->m_warnings.cbegin(), item->m_warnings.cend(), [](const QString& t) {
                    return t.contains(QLatin1String(" price"), Qt::CaseInsensitive);
                });
            if (!quoted)
                item->m_warnings.append(kNoPrice);
        }
    }
    if (item->item_price() != price)
        item->set_item_price(price);
    item->set_manualPrice(false);
    emit item->manualPriceChanged(false);
    assign_blindprice(priceText(item->item_price()));
}

// Handles two table shapes: a rate per square metre with a minimum, and a grid of widths across
// and drops down. A result of 0 means no price; sizes beyond the grid also add a warning. rate is
// written only for a rate table, and group matters only for a grid.
double VeskOrder::_priceFromCsv(const QString& path, int width, int drop,
                                QMap<QString, QVariant>& calcMap, double* rate, QString* group)
{
    const std::shared_ptr<const csvParser> kept = _catalogueTable(path);
    const csvParser& table = *kept;
    const int hs = int(table.header.size());
    const int rc = int(table.rows.size());
    // With a rate of 20 the factor is 1.2, so 120 including tax becomes 100.
    const double taxFactor = exVat() ? 1
            + Catalogue::numberSetting(Utils::localSettings->value(QStringLiteral("vr_d")), 20)
                / 100
                                     : 1.0;
    VeskOrderItem* item = _currentOrderItem;

    // Tested before the empty check, so a single row without a header also counts as a rate table.
    // At a rate of 30, a blind of 1000 by 2000 is 2 square metres and comes to 60 before tax and
    // markup.
    if (hs <= 3 && rc == 1) {
        const double r = Catalogue::decimalOr0(table.getItem(0, 1));
        const double minimum = Catalogue::decimalOr0(table.getItem(0, 2));
        double price = r * double(qint64(width) * qint64(drop)) / 1000000.0 / taxFactor;
        // A rate table is always priced under "all_bands", even for an option group.
        price = _applyMarkup(price, path, calcMap, nullptr);
        if (rate)
            *rate = r;
        // The minimum is compared with the finished price and is itself neither marked up nor
        // reduced by tax.
        return minimum > 0 ? std::max(minimum, price) : price;
    }
    if (hs == 0 || rc == 0) {
        qDebug() << "No price band widths or drops";
        return 0;
    }

    // The first header cell labels the drop column; it is never a width.
    int column = -1;
    // Takes the first size that is large enough, so sizes must rise from left to right: with 900,
    // 1200 and 1500, a width of 1000 uses 1200. Labels are passed over.
    for (int i = 1; i < hs && column < 0; ++i) {
        double v = 0;
        if (roundedSize(table.header.at(i), v) && v >= width)
            column = i;
    }
    if (column < 0) {
        if (hs >= 2 && item)
            item->m_warnings.append(kWidthOverMax.arg(table.header.last()));
        return 0;
    }

    int row = -1;
    for (int r = 0; r < rc && row < 0; ++r) {
        double v = 0;
        if (roundedSize(table.getItem(r, 0), v) && v >= drop)
            row = r;
    }
    if (row < 0) {
        if (rc >= 2) {
            if (item)
                item->m_warnings.append(kDropOverMax.arg(table.getItem(rc - 1, 0)));
            return 0;
        }
        // Exactly one row is left here, in a table of four or more columns: it prices by width
        // alone, whatever the drop.
        row = 0;
    }

    const double cell = Catalogue::decimalOr0(table.getItem(row, column));
    double price = _applyMarkup(cell, path, calcMap, group);
    // Dividing after the markup leaves the table's own figure in calcMap; the rate branch divides
    // first and so notes the reduced one.
    if (std::abs(taxFactor - 1) >= 0.000001)
        price /= taxFactor;
    return price;
}

// Loads the percentages for a price table from the setting.ini in its own folder, so Prices/B uses
// Prices/setting.ini. False means there is no such file, and calcMap is then untouched.
bool VeskOrder::getPriceCalValues(const QString& path, QMap<QString, QVariant>& calcMap,
                                  QString* group)
{
    const QString file =
        path.left(int(path.lastIndexOf(QLatin1Char('/')))) + QStringLiteral("/setting.ini");
    const std::shared_ptr<const QSettings> settings = _catalogueSettings(file);
    if (!settings) {
        qDebug().noquote() << file + QStringLiteral(" Not found");
        return false;
    }
    const QSettings& ini = *settings;
    // Only a path under Extras/Prices has sections per group: group A gives xg_A. Other paths
    // ignore the group.
    const QString section =
        group && path.contains(QLatin1String("/Extras/Prices/"), Qt::CaseInsensitive)
        ? QStringLiteral("xg_") + *group
        : QStringLiteral("all_bands");
    const bool trade = Catalogue::iniBool(ini.value(section + QStringLiteral("/trade")));
    calcMap[kTrade] = trade;
    if (trade) {
        const appSettings* shared = Utils::iniSettings;
        calcMap[kTradeDisc] =
            Catalogue::numberSetting(shared->value(QStringLiteral("tradeDiscount_d")), 0);
        calcMap[kMarkup] = Catalogue::numberSetting(shared->value(QStringLiteral("markup_d")), 0);
        calcMap[kVatRate] = Catalogue::numberSetting(shared->value(QStringLiteral("vat_rate")), 20);
        calcMap[kApplyVat] = calcMap.value(kVatRate).toDouble() > 0;
    } else {
        // A price left from an earlier trade run would otherwise still feed tradeSteps.
        calcMap.remove(kTradePrice);
        calcMap[kAllChange] =
            Catalogue::numberSetting(ini.value(section + QStringLiteral("/change")), 0);
        const QString band = _priceBand();
        if (!band.isEmpty()) {
            calcMap[kBandChange] =
                Catalogue::numberSetting(ini.value(QStringLiteral("band_%1/change").arg(band)), 0);
        }
    }
    return true;
}

double VeskOrder::_applyMarkup(double price, const QString& path, QMap<QString, QVariant>& calcMap,
                               QString* group)
{
    if (!getPriceCalValues(path, calcMap, group))
        return price;
    if (calcMap.value(kTrade).toBool()) {
        calcMap[kTradePrice] = price;
        return tradeRetail(price, calcMap);
    }
    // The two percentages compound: 100 with +10 and -5 gives 100 * 1.1 * 0.95 = 104.5.
    const double allChange = calcMap.value(kAllChange).toDouble();
    const double bandChange = calcMap.value(kBandChange).toDouble();
    calcMap[kRrp] = price;
    return price * (1 + allChange / 100) * (1 + bandChange / 100);
}

// Takes off the discount, then adds markup, then tax: 200 less 25% is 150, plus 40% is 210, plus
// 20% is 252. discounted and marked may be null.
double VeskOrder::tradeRetail(double price, const QVariantMap& calcMap, double* discounted,
                              double* marked)
{
    const auto finite = [&](const QString& key) {
        const double v = calcMap.value(key).toDouble();
        return std::isfinite(v) ? v : 0.0;
    };
    const double afterDisc = price * (1 - finite(kTradeDisc) / 100);
    const double afterMarkup = afterDisc * (1 + finite(kMarkup) / 100);
    if (discounted)
        *discounted = afterDisc;
    if (marked)
        *marked = afterMarkup;
    return afterMarkup * (calcMap.value(kApplyVat).toBool() ? 1 + finite(kVatRate) / 100 : 1);
}

QVariantMap VeskOrder::tradeSteps(const QVariantMap& calcMap) const
{
    double price = calcMap.value(kTradePrice).toDouble();
    if (!std::isfinite(price))
        price = 0;
    double discounted = 0;
    double marked = 0;
    const double retail = tradeRetail(price, calcMap, &discounted, &marked);
    return {{QStringLiteral("discounted"), discounted},
            {QStringLiteral("marked"), marked},
            {QStringLiteral("retail"), retail}};
}

bool VeskOrder::isSecondLine(const QString& product) const
{
    return Utils::isSecondLine(product);
}

bool VeskOrder::takesAstragal(const QString& panelConfig) const
{
    return Utils::takesAstragal(panelConfig);
}

// Empty text returns the item to table pricing; other text is a price or an expression to
// evaluate. Text that gives no finite value of at least 0 changes nothing.
void VeskOrder::manualBlindPrice(QString manPrice)
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    if (manPrice.isEmpty()) {
        item->set_manualPrice(false);
        item->set_bl_bandOverride(QString());
        set_changed(true);
        processOrderItem(false);
        return;
    }

    double value = item->item_price();
    // Only the price exactly as shown keeps the stored value; anything else is evaluated.
    if (manPrice != QString::number(value, 'f', 2)) {
        bool ok = false;
        value = Utils::evalStr(manPrice, ok);
        if (!ok || !std::isfinite(value) || value < 0)
            return;
        // Rounds to two decimals: 12.346 becomes 12.351, then 1235.1, cut to 1235, so 12.35.
        value = std::trunc((value + 0.005) * 100) / 100;
        if (!std::isfinite(value))
            return;
    }

    item->set_manualPrice(true);
    item->set_bl_bandOverride(QStringLiteral(" "));
    item->set_item_price(value);
    set_changed(true);
    processOrderItem(false);
}

// Freezes each item at its present price, because processOrderItem neither clears nor looks up a
// price marked as set by hand.
void VeskOrder::fixPrices()
{
    if (!m_orderItemsModel)
        return;
    for (int i = 0; i < m_orderItemsModel->count(); ++i) {
        VeskOrderItem* item = m_orderItemsModel->at(i);
        if (item && !item->manualPrice())
            item->set_manualPrice(true);
    }
}
