// Catalogue selection: the fixed lists and the product, supplier, range and colour cascade.
#include "order/veskorder.h"

#include "foundation/appsettings.h"
#include "foundation/comboboxmodel.h"
#include "foundation/csvparser.h"
#include "foundation/utils.h"
#include "order/ordersortfilterproxymodel.h"
#include "order/veskorderitem.h"
#include "pricing/catalogue.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kOnlyProduct = QStringLiteral("Varlo Shutters");

// An empty setting comes back as one empty entry, not as an empty list.
QStringList nativeParts(const char* key)
{
    return Catalogue::parts(Utils::localSettings->value(QLatin1String(key)));
}

}

// An unknown name gives an empty list.
QStringList VeskOrder::populateModel(const QString& name)
{
    QStringList list;
    if (name == QLatin1String("rooms")) {
        const QVariant rooms = Utils::iniSettings->value(QStringLiteral("rms_sl"));
        // No room list yet means no rooms, not one room with an empty name.
        if (rooms.userType() == QMetaType::QStringList || !rooms.toString().isEmpty())
            list = Catalogue::parts(rooms);
        // The add entry comes last and is there even when no rooms are stored.
        list.append(Catalogue::addLabel());
    } else if (name == QLatin1String("controls")) {
        // The blank entry comes first, followed by the entries of both control settings in this
        // order.
        list.append(QStringLiteral(" "));
        list.append(nativeParts("cntlr_sl"));
        list.append(nativeParts("cntlv_sl"));
    } else if (name == QLatin1String("fixtype")) {
        list = nativeParts("fix_sl");
    } else if (name == QLatin1String("measuretype")) {
        list = nativeParts("msr_sl");
    } else if (name == QLatin1String("product")) {
        list.append(kOnlyProduct);
    }
    return list;
}

void VeskOrder::populateModels()
{
    m_roomNamesCBModel->setComboList(populateModel(QStringLiteral("rooms")));
    m_productCBModel->setComboList(populateModel(QStringLiteral("product")));
    m_controlsCBModel->setComboList(populateModel(QStringLiteral("controls")));
    m_fixtypeCBModel->setComboList(populateModel(QStringLiteral("fixtype")));
    m_measureTypeCBModel->setComboList(populateModel(QStringLiteral("measuretype")));
    if (m_proxyModel)
        m_proxyModel->sort(0, Qt::AscendingOrder);
}

// A product's own measures replace the standard ones unless incStdMeasures_b is set. With own A, B
// and standard C the list is A, B without the flag and A, B, C with it; with no own measures it is
// C.
void VeskOrder::loadMeasureTypes(const QString& product)
{
    QStringList measures;
    bool withStandard = false;
    const QString dir = Catalogue::productDir(product);
    const QString ini = dir + QStringLiteral("/prod.ini");
    if (!dir.isEmpty() && QFileInfo::exists(ini)) {
        QSettings prod(ini, QSettings::IniFormat);
        const QVariant value = prod.value(QStringLiteral("measures"));
        // Splitting an empty text would give one empty entry, `measures` would no longer be empty,
        // and the fallback to the standard list would be missed.
        if (value.userType() == QMetaType::QStringList || !value.toString().isEmpty())
            measures = Catalogue::parts(value);
        withStandard = Catalogue::iniBool(prod.value(QStringLiteral("incStdMeasures_b")));
    }
    if (measures.isEmpty())
        measures = nativeParts("msr_sl");
    else if (withStandard)
        measures.append(nativeParts("msr_sl"));
    m_measureTypeCBModel->setComboList(measures);
}

// Ensures that the list starts with an empty entry: "A" becomes "", "A", and a list that already
// starts with one is unchanged. A single space does not count as empty.
void VeskOrder::initCBList(QStringList& list)
{
    if (list.isEmpty() || !list.first().isEmpty())
        list.prepend(QString());
}

// Picks the default choice: the first entry that is not empty, the no-band blank or the add entry.
// If there is none, the first entry is returned, or empty text for an empty list.
QString VeskOrder::topCBItem(ComboBoxModel& model)
{
    const QStringList list = model.comboList();
    for (const QString& entry : list) {
        if (!entry.isEmpty() && entry != Catalogue::noBand() && entry != Catalogue::addLabel())
            return entry;
    }
    return list.value(0);
}

void VeskOrder::productSelected(int index)
{
    VeskOrderItem* item = _currentOrderItem;
    // A negative row would read as empty text and wipe the item's choices and measurements.
    if (!item || index < 0 || index >= m_productCBModel->count())
        return;
    // Clearing comes before the load calls, because loadRanges and loadColours add the item's
    // present range and colour to their lists. An old choice still set then would turn up under
    // the new product.
    item->clear(VeskOrderItem::ClearProduct);
    const QString text = m_productCBModel->at(index);
    if (text == Catalogue::addLabel())
        return;
    loadMeasureTypes(text);
    // The order from here on matters. loadSuppliers and loadRanges take the folder from the item's
    // product, so it is set first; each list must be filled before its top entry is read; and
    // loadColours searches the table that loadRanges opened.
    item->set_bl_product(text);
    loadSuppliers(text);
    item->set_bl_supplier(topCBItem(*m_supplierCBModel));
    loadRanges(item->bl_supplier());
    item->set_bl_range(topCBItem(*m_rangeCBModel));
    loadColours(item->bl_range());
    item->set_bl_color(topCBItem(*m_colourCBModel));
    if (!text.trimmed().isEmpty()) {
        set_changed(true);
        processOrderItem(true);
    }
}

void VeskOrder::supplierSelected(int index)
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item || index < 0 || index >= m_supplierCBModel->count())
        return;
    const QString text = m_supplierCBModel->at(index);
    // Choosing the current supplier again returns before the clear, so the range and colour
    // already picked survive.
    if (text == Catalogue::addLabel() || text == item->bl_supplier())
        return;
    item->clear(VeskOrderItem::ClearSupplier);
    item->set_bl_supplier(text);
    loadRanges(text);
    // loadColours takes the range as an argument, so the item need not hold it yet. The range list
    // does not change in between, so the next line picks the same entry.
    loadColours(topCBItem(*m_rangeCBModel));
    item->set_bl_range(topCBItem(*m_rangeCBModel));
    item->set_bl_color(topCBItem(*m_colourCBModel));
    set_changed(true);
    processOrderItem(false);
}

void VeskOrder::rangeSelected(int index)
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item || index < 0 || index >= m_rangeCBModel->count())
        return;
    // Unlike in supplierSelected, the add entry is not ignored: it counts as an empty range. There
    // is also no test for an unchanged choice, so picking the same range again clears and reloads
    // the colours.
    QString text = m_rangeCBModel->at(index);
    if (text == Catalogue::addLabel())
        text.clear();
    item->clear(VeskOrderItem::ClearRange);
    item->set_bl_range(text);
    loadColours(text);
    item->set_bl_color(topCBItem(*m_colourCBModel));
    set_changed(true);
    processOrderItem(false);
}

void VeskOrder::colourSelected(int index)
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    // An index of -1 stands for the first entry; lower values are refused further down. With an
    // empty list the resulting 0 is caught by the count test.
    if (index == -1)
        index = 0;
    if (index >= m_colourCBModel->count()) {
        qCritical() << "m_colourCBModel.count() < index" << m_colourCBModel->count() << index;
        return;
    }
    if (index < 0)
        return;
    const QString text = m_colourCBModel->at(index);
    if (text == Catalogue::addLabel() || text == item->bl_color())
        return;
    item->clear(VeskOrderItem::ClearColour);
    item->set_bl_color(text);
    set_changed(true);
    processOrderItem(false);
}

void VeskOrder::addProductDbItem(QString itemName, QString itemType)
{
    // The lists come from the products folder alone.
    Q_UNUSED(itemName)
    Q_UNUSED(itemType)
}

void VeskOrder::loadSuppliers(QString product)
{
    QStringList list;
    if (!product.isEmpty()) {
        // The item's product, when there is an item, decides the folder; the argument still
        // decides the price bands.
        const QString folderProduct = _currentOrderItem ? _currentOrderItem->bl_product() : product;
        const QString dir = Catalogue::productDir(folderProduct);
        if (!dir.isEmpty())
            list = Utils::scanDirForCSVs(dir + QStringLiteral("/Ranges"));
        // Options and price bands are loaded even when the product name gives no folder.
        loadOptions();
        loadPriceBands(product);
    }
    initCBList(list);
    m_supplierCBModel->setComboList(list);
}

void VeskOrder::loadRanges(QString supplier)
{
    // A blank supplier falls back to the default entry of the supplier list, so that list must be
    // filled first.
    if (supplier.trimmed().isEmpty())
        supplier = topCBItem(*m_supplierCBModel);
    // The old table goes before any early way out. Otherwise loadColours could go on finding
    // colours in the previous supplier's table.
    delete m_rangeParser;
    m_rangeParser = nullptr;

    QStringList list;
    const QString product = _currentOrderItem ? _currentOrderItem->bl_product() : QString();
    // The supplier becomes part of a file path, so a name that is not plain opens no table.
    if (!supplier.isEmpty() && !product.isEmpty() && Utils::isPlainName(supplier)) {
        const QString dir = Catalogue::productDir(product);
        if (!dir.isEmpty()) {
            auto* table = new csvParser(dir + QStringLiteral("/Ranges/") + supplier);
            // A table without rows is dropped at once, so m_rangeParser is either null or has
            // rows.
            if (table->rows.isEmpty()) {
                delete table;
            } else {
                m_rangeParser = table;
                list = table->itemsInColumn(QStringLiteral("range"));
            }
        }
    }
    // An item whose range left the table keeps showing it (an empty range included).
    if (_currentOrderItem && !list.contains(_currentOrderItem->bl_range()))
        list.append(_currentOrderItem->bl_range());
    initCBList(list);
    m_rangeCBModel->setComboList(list);
}

void VeskOrder::loadColours(QString range)
{
    QStringList list;
    // Without a table the list holds just the empty entry and the item's own colour, if it has
    // one.
    if (m_rangeParser)
        list = m_rangeParser->itemsWhere(QStringLiteral("range"), range, QStringLiteral("colour"));
    if (_currentOrderItem) {
        const QString colour = _currentOrderItem->bl_color();
        // A colour that left the table stays selectable for this item. An empty one is not added
        // here, since initCBList supplies the empty entry.
        if (!colour.isEmpty() && !list.contains(colour))
            list.append(colour);
    }
    initCBList(list);
    m_colourCBModel->setComboList(list);
}

void VeskOrder::loadPriceBands(QString product)
{
    QStringList list;
    const QString dir = Catalogue::productDir(product);
    if (!dir.isEmpty())
        list = Utils::scanDirForCSVs(dir + QStringLiteral("/Prices/"));
    // The no-band entry is always row 0, even when the product has no folder or no price files.
    list.prepend(Catalogue::noBand());
    m_bandCBModel->setComboList(list);
}
