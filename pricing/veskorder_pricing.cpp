// Item processing: every change of the current item ends here.
#include "order/veskorder.h"

#include "foundation/utils.h"
#include "order/veskorderitem.h"

#include <QDebug>

void VeskOrder::processOrderItem(bool force)
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item) {
        qCritical() << "processOrderItem null _currentOrderItem";
        return;
    }
    if (force)
        m_changed = true; // the flag alone; screens learn of it from the save
    else if (!m_changed)
        return;

    item->m_warnings.clear();
    if (!item->manualPrice() && item->item_price() != 0)
        item->set_item_price(0);
    // A hand-priced item keeps its band: the options priced from band tables still need it.
    if (!item->manualPrice())
        item->set_bl_band(QStringLiteral(" "));

    _checkRequiredSelections();
    if (Utils::isSecondLine(item->bl_product()))
        _checkHandleRules();
    else
        _checkMainLineRules();

    _processRangeProperties();
    _calcBindCost();
    calcBlindOptionCosts();

    item->m_warnings.removeDuplicates();

    if (!m_repricing) {
        sumPartsPrice();
        _applyBalance();
        saveOrder(0);
    }

    assign_numWarns(int(item->m_warnings.size()));
    assign_warning(item->m_warnings.join(QLatin1Char('\n')));
}
