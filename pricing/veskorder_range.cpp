// Range limits and fabric rules: the current item against its range row.
#include "order/veskorder.h"

#include "foundation/appsettings.h"
#include "foundation/csvparser.h"
#include "foundation/utils.h"
#include "order/veskorderitem.h"
#include "pricing/catalogue.h"

#include <QDebug>

namespace {

const QString kNoWidth = QStringLiteral("No width set");
const QString kNoHeight = QStringLiteral("No height set");
const QString kFabric = QStringLiteral("Fabric");
const QString kVerticalFabric = QStringLiteral("Vertical fabric");
const QString kTurnedTail = QStringLiteral(
    " will be turned as range indicates turnable and width exceeds fabric width of %1mm.");
const QString kNotTurnableTail = QStringLiteral(
    " must be turned but range is not marked turnable. (Width exceeds fabric width of %1mm.)");
const QString kHorizontalShort =
    QStringLiteral("Drop exceeds maximum. Please select another fabric");
const QString kHorizontalDrop =
    QStringLiteral("Drop exceeds horizontal fabric width of %1mm less %2mm.");
const QString kTurnedShort = QStringLiteral("Drop exceeds maximim. Please select another fabric.");
const QString kTurnedDrop =
    QStringLiteral("Fabric must be turned but drop exceeds fabric width of %1mm less %2mm.");
const QString kAlsoNotTurnable = QStringLiteral(" \nAlso range is not marked turnable.");
const QString kFabricMinWidth = QStringLiteral("Width is less than the minimum of %1mm.");
const QString kFabricMinDrop = QStringLiteral("Drop is less than the minimum of %1mm.");
const QString kFabricMaxDrop =
    QStringLiteral("Drop exceeds maximum fabric drop of %1mm less %2mm.");
const QString kRangeMaxWidth = QStringLiteral("Width is greater than the range maximum of %1mm.");
const QString kRangeMinWidth = QStringLiteral("Width is less than the range minimum of %1mm.");
const QString kRangeMaxDrop = QStringLiteral("%1 exceeds maximum of %2mm.");
const QString kRangeMinDrop = QStringLiteral("Height is less than the minimum of %1mm.");
const QString kMaxArea = QStringLiteral("Area exceeds maximum of %1sqm");

// Such products, for example "vertical vanes only", skip the range's width and drop limits. The
// match is case-sensitive.
bool isPartsOnly(const QString& product)
{
    if (!product.contains(QLatin1String(" only")))
        return false;
    for (const char* word : {"louvres", "louvers", "vanes", "slats"}) {
        if (product.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

}

// Finds the item's row in its supplier's range table, takes band and codes from it and checks the
// size against its limits. It has to run before _calcBindCost, which needs the band set here. Each
// early return leaves the band as it was, apart from the one for a missing width.
void VeskOrder::_processRangeProperties()
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    const int w = item->bl_width();
    const int d = item->bl_drop();
    const double allowance = m_turnAllowance;
    const QString product = item->bl_product();
    QStringList& warnings = item->m_warnings;

    // Products with "roof " in the name may go without sizes. Because of the prepending, the
    // height message comes first when both are missing.
    if (!product.toLower().contains(QLatin1String("roof "))) {
        if (w == 0)
            warnings.prepend(kNoWidth);
        if (d == 0)
            warnings.prepend(kNoHeight);
    }
    // Cleared ahead of the early returns, so an item that lost its range does not keep an old
    // turn.
    item->m_turn = false;

    const QString supplier = item->bl_supplier();
    const QString range = item->bl_range();
    const QString colour = item->bl_color();
    if (supplier.isEmpty() || supplier == Catalogue::addLabel() || range.isEmpty())
        return;

    QStringList whereColumns{QStringLiteral("range")};
    QStringList whereValues{range};
    if (!colour.isEmpty() && colour != Catalogue::addLabel()) {
        whereColumns.append(QStringLiteral("colour"));
        whereValues.append(colour);
    }

    // The table is kept between calls and reused without comparing it with the supplier, so it
    // must be dropped when supplier or product changes; recalcPrices does so when the next item's
    // file differs.
    if (!m_rangeParser) {
        const QString dir = Catalogue::productDir(product);
        if (dir.isEmpty() || !Utils::isPlainName(supplier))
            return;
        m_rangeParser = new csvParser(dir + QStringLiteral("/Ranges/") + supplier);
        // An empty table is not kept, so the next call tries the file again.
        if (m_rangeParser->rows.isEmpty()) {
            delete m_rangeParser;
            m_rangeParser = nullptr;
            return;
        }
    }

    // The order here fixes the indexes used with row.at() below: band is 0, min drop is 9. Add new
    // columns at the end.
    QStringList columns{QStringLiteral("band"),
                        QStringLiteral("max width"),
                        QStringLiteral("min width"),
                        QStringLiteral("max drop"),
                        QStringLiteral("pattern direction"),
                        QStringLiteral("turnable"),
                        QStringLiteral("type code"),
                        QStringLiteral("fabric code"),
                        QStringLiteral("max area"),
                        QStringLiteral("min drop")};
    QStringList row = m_rangeParser->selectWhere(columns, whereColumns, whereValues);
    // A colour without a row of its own falls back to the range alone.
    if (row.isEmpty() && whereColumns.size() > 1) {
        QStringList rangeOnly{whereColumns.first()};
        QStringList rangeValue{whereValues.first()};
        row = m_rangeParser->selectWhere(columns, rangeOnly, rangeValue);
    }
    if (row.isEmpty()) {
        qCritical().noquote() << QStringLiteral("selectWhere failed ")
                + whereValues.join(QLatin1Char(' '));
        return;
    }

    item->btypeCode = row.at(6);
    item->fabricCode = row.at(7);
    if (!item->manualPrice())
        item->set_bl_band(row.at(0));
    // Band and codes are set by now, so only the size checks are skipped without a width.
    if (w <= 0)
        return;

    const int maxW = Catalogue::wholeCell(row.at(1));
    const int minW = Catalogue::wholeCell(row.at(2));
    const int maxD = Catalogue::wholeCell(row.at(3));
    const QString direction = row.at(4);
    const QString turnable = row.at(5);
    // In square metres: 2000 by 2500 is 5, over a limit of 4.5.
    const double maxArea = Catalogue::decimalOr0(row.at(8));
    const int minD = Catalogue::wholeCell(row.at(9));
    const bool canTurn = turnable.startsWith(QLatin1Char('y'), Qt::CaseInsensitive);
    // Picks the short drop messages, which leave out the measurements.
    const bool swarn = Utils::localSettings->value(QStringLiteral("swarn_b"), false).toBool();
    const QString a = QString::number(allowance);

    // Rollers and ranges with anything in the turnable cell follow the fabric rules, where max
    // width is the width of the fabric; other products have plain size limits.
    if (product.contains(QLatin1String("roller"), Qt::CaseInsensitive) || !turnable.isEmpty()) {
        const bool horizontal = direction.startsWith(QLatin1Char('h'), Qt::CaseInsensitive);
        // A horizontal pattern is turned at any width, other fabric only when the blind is wider
        // than the fabric.
        if (horizontal || (maxW > 0 && w > maxW)) {
            item->m_turn = true;
            // Once turned, the fabric's width has to cover the drop: with 2000 and an allowance of
            // 200, a drop of 1800 fits and 1801 does not. The max drop is not checked in this
            // branch.
            const double across = maxW - allowance;
            if (across >= d) {
                // Turning is normal for a horizontal pattern, so a drop that fits needs no
                // message.
                if (!horizontal) {
                    const QString prefix =
                        direction.startsWith(QLatin1Char('v'), Qt::CaseInsensitive)
                        ? kVerticalFabric
                        : kFabric;
                    warnings.append(prefix + (canTurn ? kTurnedTail : kNotTurnableTail).arg(maxW));
                }
            } else if (horizontal) {
                warnings.append(swarn ? kHorizontalShort : kHorizontalDrop.arg(maxW).arg(a));
            } else {
                QString text = swarn ? kTurnedShort : kTurnedDrop.arg(maxW).arg(a);
                if (!canTurn)
                    text += kAlsoNotTurnable;
                warnings.append(text);
            }
            if (minW > 0 && w < minW)
                warnings.append(kFabricMinWidth.arg(minW));
            if (minD > 0 && d < minD)
                warnings.append(kFabricMinDrop.arg(minD));
        } else {
            if (minW > 0 && w < minW)
                warnings.append(kFabricMinWidth.arg(minW));
            // Unturned, the allowance comes off the max drop: 3000 less 200 means a drop of 2801
            // is too much. A limit of 0 counts as not given.
            if (maxD > 0 && d > maxD - allowance)
                warnings.append(kFabricMaxDrop.arg(maxD).arg(a));
            if (minD > 0 && d < minD)
                warnings.append(kFabricMinDrop.arg(minD));
        }
    } else if (!isPartsOnly(product)) {
        // No allowance applies here, so a size equal to its limit passes.
        if (maxW > 0 && w > maxW)
            warnings.append(kRangeMaxWidth.arg(maxW));
        if (minW > 0 && w < minW)
            warnings.append(kRangeMinWidth.arg(minW));
        if (maxD > 0 && d > maxD)
            warnings.append(kRangeMaxDrop.arg(QStringLiteral("Height")).arg(maxD));
        if (minD > 0 && d < minD)
            warnings.append(kRangeMinDrop.arg(minD));
    }

    // Sizes from order files can be large; the product must not wrap.
    if (maxArea > 0 && double(qint64(w) * qint64(d)) > maxArea * 1000000.0)
        warnings.append(kMaxArea.arg(QString::number(maxArea)));
}
