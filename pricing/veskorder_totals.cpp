// Item totals, the order balance, re-pricing every item and the warning check.
#include "order/veskorder.h"

#include "foundation/csvparser.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/veskorderitem.h"
#include "pricing/catalogue.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>

double VeskOrder::sumPartsPrice()
{
    double parts = 0;
    double itemsMargin = 0;
    double optsMargin = 0;
    for (int row = 0; m_orderItemsModel && row < m_orderItemsModel->count(); ++row) {
        VeskOrderItem* item = m_orderItemsModel->at(row);
        if (!item)
            continue;
        // The review brings the item's margins up to date; its lines are not needed. An item
        // unchanged since its last review keeps them: a keystroke changes one item of many.
        if (!item->marginsKept()) {
            _reviewItem(*item, nullptr);
            item->keepMargins();
        }
        if (item->bl_exclude())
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
    // The range table read for one item serves the next only while it is the same file,
    // unchanged since it was read: every item is priced from its own supplier's table.
    QString seenPath;
    qint64 seenSize = -1;
    QDateTime seenModified;
    // Every item is priced first; the totals and the autosave then follow once, not per item.
    m_repricing = true;
    bool processed = false;
    // Processing may change the list (never in this system), so the count is read each turn.
    for (int row = 0; m_orderItemsModel && row < m_orderItemsModel->count(); ++row) {
        VeskOrderItem* item = m_orderItemsModel->at(row);
        const QString dir = item ? Catalogue::productDir(item->bl_product()) : QString();
        const QString path = dir.isEmpty()
            ? QString()
            : dir + QStringLiteral("/Ranges/") + item->bl_supplier() + QStringLiteral(".csv");
        const QFileInfo info(path);
        const bool same = m_rangeParser && !path.isEmpty() && m_rangeParser->fileName == path
            && seenPath == path && info.exists() && info.size() == seenSize
            && info.lastModified() == seenModified;
        if (!same) {
            delete m_rangeParser;
            m_rangeParser = nullptr;
        }
        // Taken before the table is read, so a file changed meanwhile is read again next time.
        seenPath = path;
        seenSize = info.exists() ? info.size() : -1;
        seenModified = info.lastModified();
        _currentOrderItem = item;
        processOrderItem(true);
        processed = processed || item;
    }
    m_repricing = false;
    m_repricingTables.clear();
    sumPartsPrice();
    _applyBalance();
    if (processed)
        saveOrder(0);
    _currentOrderItem = remembered;
}

template <class T, class Read, class Usable>
std::shared_ptr<const T> VeskOrder::_kept(const QString& path, const QFileInfo& info,
                                          std::shared_ptr<const T> KeptTable::*slot, Read read,
                                          Usable usable)
{
    // A missing file reads as size 0 and no time; what it gave is never kept.
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    const auto kept = m_repricingTables.constFind(path);
    if (kept != m_repricingTables.constEnd() && (*kept).*slot && kept->size == size
        && kept->modified == modified)
        return (*kept).*slot;
    std::shared_ptr<const T> fresh = read();
    // Only what was read without a complaint is kept: a faulty file complains for every item.
    // Its state is taken before the read, so a file changed meanwhile is read again next time.
    if (modified.isValid() && usable(*fresh)) {
        KeptTable entry;
        entry.*slot = fresh;
        entry.size = size;
        entry.modified = modified;
        m_repricingTables.insert(path, entry);
    } else {
        m_repricingTables.remove(path);
    }
    return fresh;
}

std::shared_ptr<const csvParser> VeskOrder::_catalogueTable(const QString& name)
{
    if (!m_repricing)
        return std::make_shared<const csvParser>(name);
    const QString path =
        name.endsWith(QLatin1String(".csv")) ? name : name + QStringLiteral(".csv");
    return _kept(
        path, QFileInfo(path), &KeptTable::table,
        [&name] { return std::make_shared<const csvParser>(name); },
        [](const csvParser& table) { return !table.header.isEmpty(); });
}

std::shared_ptr<const QSettings> VeskOrder::_catalogueSettings(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return nullptr;
    if (!m_repricing)
        return std::make_shared<const QSettings>(path, QSettings::IniFormat);
    return _kept(
        path, info, &KeptTable::settings,
        [&path] { return std::make_shared<const QSettings>(path, QSettings::IniFormat); },
        [](const QSettings& settings) { return settings.status() == QSettings::NoError; });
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
