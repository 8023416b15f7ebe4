// Item totals, the order balance, re-pricing every item and the warning check.
#include "order/veskorder.h"

#include "foundation/csvparser.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/veskorderitem.h"

double VeskOrder::sumPartsPrice()
{
    double parts = 0;
    double itemsMargin = 0;
    double optsMargin = 0;
    for (int row = 0; m_orderItemsModel && row < m_orderItemsModel->count(); ++row) {
        // The review lines bring the item's margins up to date; the lines are not needed.
        reviewData(row);
        const VeskOrderItem* item = m_orderItemsModel->at(row);
        if (!item || item->bl_exclude())
            continue;
        const int mult = item->bl_multiple();
        parts += (item->item_price() + item->extras_price()) * mult;
        itemsMargin += mult * item->m_itemMargin;
        optsMargin += item->m_optsMargin;
    }
    assign_partsPrice(parts);
    assign_itemsMargin(itemsMargin);
    assign_optsMargin(optsMargin);
    return partsPrice();
}

void VeskOrder::_applyBalance()
{
    // The discount applies to the fitting charge too; the deposit comes off afterwards.
    const double value = (partsPrice() + fittingCost()) * (1 - discount() / 100) - deposit();
    if (value != balance())
        set_balance(value);
}

double VeskOrder::calcBalance()
{
    sumPartsPrice();
    _applyBalance();
    return balance();
}

void VeskOrder::recalcPrices()
{
    VeskOrderItem* remembered = _currentOrderItem;
    // Processing may change the list (never in this system), so the count is read each turn.
    for (int row = 0; m_orderItemsModel && row < m_orderItemsModel->count(); ++row) {
        // Each item may come from another supplier's range table.
        delete m_rangeParser;
        m_rangeParser = nullptr;
        _currentOrderItem = m_orderItemsModel->at(row);
        processOrderItem(true);
    }
    sumPartsPrice();
    _applyBalance();
    _currentOrderItem = remembered;
}

bool VeskOrder::hasWarnings()
{
    for (int row = 0; m_orderItemsModel && row < m_orderItemsModel->count(); ++row) {
        const VeskOrderItem* item = m_orderItemsModel->at(row);
        if (item && !item->m_warnings.isEmpty())
            return true;
    }
    return false;
}

QString VeskOrder::evalStr(QString expr)
{
    bool ok = false;
    const double value = Utils::evalStr(expr, ok);
    return ok ? QString::number(value, 'f', 2) : expr;
}
