// Option groups of the current item, built from the product's option tables.
#include "order/veskorder.h"

#include "foundation/comboboxmodel.h"
#include "foundation/csvparser.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorderitem.h"
#include "pricing/catalogue.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

// Base name of the table that holds the flags and notes of the groups. It lies among the option
// tables but is not a group itself.
const QString kInfo = QStringLiteral("_info");

// Takes a snapshot of the pointers, so the list can be compared or cleared while the groups are
// still at hand. The item must have a model.
QList<OptionGroup*> groupsOf(const VeskOrderItem& item)
{
    QList<OptionGroup*> groups;
    const auto* model = item.optionsModel();
    for (int i = 0; i < model->count(); ++i)
        groups.append(model->at(i));
    return groups;
}

}

QString VeskOrder::priceText(double price)
{
    // Written as a negated comparison so that not-a-number also gives an empty text, just like
    // zero and negative prices.
    if (!(price >= 0.001))
        return QString();
    return QString::number(price, 'f', 2);
}

// Brings the item's groups in line with the product's option tables. Groups of a loaded order are
// reused and missing ones created; then the list is sorted, and groups without a table get a short
// list of their own. Calling it again is cheap, because a group that already has choices is not
// filled a second time.
void VeskOrder::loadOptions()
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    auto* model = item->optionsModel();
    if (!model) {
        qCritical() << "(_currentOrderItem->m_optionsModel == nullptr";
        return;
    }

    const QString dir = Catalogue::productDir(item->bl_product());
    const QString folder = dir + QStringLiteral("/Extras");
    // Without a product folder there are no files, so every group the item has falls through to
    // the last loop.
    const QStringList files = dir.isEmpty() ? QStringList() : Utils::scanDirForCSVs(folder);
    // Only the exact name is the group list; without it every flag reads as no.
    const std::shared_ptr<const csvParser> keptInfo = files.contains(kInfo)
        ? _catalogueTable(folder + QLatin1Char('/') + kInfo)
        : std::make_shared<const csvParser>();
    const csvParser& info = *keptInfo;
    // Columns looked up once, and each group's row once, rather than per cell asked for.
    const int multipleColumn = info.header.indexOf(QStringLiteral("multiple"));
    const int requiredColumn = info.header.indexOf(QStringLiteral("required"));
    const int notesColumn = info.header.indexOf(QStringLiteral("notes"));
    // Finds a group's row by the exact name in the first column; the first match wins and -1 means
    // there is none.
    const auto infoRow = [&info](const QString& name) {
        for (int r = 0; r < info.rows.size(); ++r) {
            if (info.rows.cell(r, 0) == name)
                return r;
        }
        return -1;
    };

    // New groups join the list in one block, after the re-order below.
    QList<OptionGroup*> newGroups;
    for (const QString& name : files) {
        // Skips the name in any letter case, although only the exact spelling is loaded as the
        // group list. A differently cased file is therefore neither list nor group.
        if (name.compare(kInfo, Qt::CaseInsensitive) == 0)
            continue;
        const int row = infoRow(name);
        const bool multi = Catalogue::isYes(info.getItem(row, multipleColumn));
        const bool reqd = Catalogue::isYes(info.getItem(row, requiredColumn));

        OptionGroup* group = item->getOptionGroup(name);
        if (!group) {
            group = new OptionGroup(item);
            group->assign_optionGroup(name);
            newGroups.append(group);
        }
        // A group that has its choices keeps them, along with its flags and notes, because
        // everything below is skipped.
        if (!group->descList().isEmpty() || !Utils::isPlainName(name))
            continue;

        const std::shared_ptr<const csvParser> kept =
            _catalogueTable(folder + QLatin1Char('/') + name);
        const csvParser& table = *kept;
        if (table.rows.isEmpty())
            continue;
        QStringList choices = table.itemsInColumn(QStringLiteral("extra"));
        const QString description = group->description();
        // A loaded order keeps showing a choice the catalogue no longer offers.
        if (!description.isEmpty() && !choices.contains(description))
            choices.append(description);
        // Codes and choices are matched by position. The old choice was added at the end of the
        // list, so the positions before it still agree with the codes.
        group->m_codes = table.itemsInColumn(QStringLiteral("code"));
        group->assign_isMulti(multi);
        group->assign_notes(info.getItem(row, notesColumn));
        // The default is the first code that begins with "+" (cells hold no line breaks).
        const auto plus =
            std::find_if(group->m_codes.cbegin(), group->m_codes.cend(),
                         [](const QString& c) { return c.startsWith(QLatin1Char('+')); });
        // With the codes "A", "+B", "C" the default index is 1, the second choice.
        const int defaultIndex =
            plus == group->m_codes.cend() ? -1 : int(plus - group->m_codes.cbegin());
        // Without a default, a blank entry goes first so that nothing is chosen yet, and the
        // required flag applies. It is added after the index was worked out, so it cannot shift a
        // default.
        if (defaultIndex < 0) {
            choices.prepend(QString());
            group->assign_isReqd(reqd);
        } else {
            // The default fills only an empty choice; one from a loaded order is kept.
            if (description.isEmpty())
                group->set_description(choices.value(defaultIndex));
            group->assign_isReqd(false);
        }
        group->assign_descList(choices);
    }

    // Required groups first, then the others, each by name in code-unit order. The same
    // group objects go back into the list.
    QList<OptionGroup*> groups = groupsOf(*item) + newGroups;
    std::stable_sort(groups.begin(), groups.end(), [](const OptionGroup* a, const OptionGroup* b) {
        if (a->isReqd() != b->isReqd())
            return a->isReqd();
        return a->optionGroup() < b->optionGroup();
    });
    // The lists are compared by pointer and order. If nothing moved and nothing is new, the model
    // is left alone and views on it are not reset.
    if (groups != groupsOf(*item)) {
        model->clear();
        model->append(groups);
    }

    for (OptionGroup* group : qAsConst(groups)) {
        // Such a group offers only a blank and its present choice, so the user can keep it or
        // clear it.
        if (!files.contains(group->optionGroup()))
            group->assign_descList({QString(), group->description()});
    }

    m_controlsCBModel->setComboList(populateModel(QStringLiteral("controls")));
    m_controlsCBModel->set_currentText(item->bl_controls());
}

// Stores a new choice and prices it again. An index of -1 means the group is looked up by name,
// ignoring case; any other index is a row in the item's option list.
void VeskOrder::optionSelected(QString optionGroup, QString optionName, int index)
{
    VeskOrderItem* item = _currentOrderItem;
    OptionGroup* group = nullptr;
    if (item) {
        const auto* model = item->optionsModel();
        if (index == -1) {
            for (int i = 0; i < model->count() && !group; ++i) {
                if (model->at(i)->optionGroup().compare(optionGroup, Qt::CaseInsensitive) == 0)
                    group = model->at(i);
            }
        } else if (index >= 0 && index < model->count()) {
            group = model->at(index);
        }
    }
    if (!group) {
        qCritical() << "optionSelected invalid index" << index;
        return;
    }

    // Compared before the new text is stored, as afterwards the two would be equal.
    const bool descriptionChanged = group->description() != optionName;
    if (descriptionChanged) {
        qDebug() << "optionSelected" << group->description() << optionName;
        group->store_description(optionName);
    }
    // The old calculation has to go before pricing, because _calcExtrasPair starts from the map
    // the group holds. Clearing the manual flag lets the calculated price replace a typed one.
    group->set_optsCalcMap(QVariantMap());
    group->set_manualPrice(false);

    // The name is compared with case here, so a group reached by its row or by a looser match can
    // differ. It keeps the new choice but is not priced.
    if (group->optionGroup() != optionGroup) {
        // The new choice is stored already; it must reach the file.
        if (descriptionChanged)
            set_changed(true);
        return;
    }

    if (optionName.isEmpty()) {
        group->set_price(QString());
        group->set_manualPrice(false);
        set_changed(true);
        processOrderItem(false);
        return;
    }

    const double unitCost = _calcExtrasCost(group->optionGroup(), optionName);
    double price = unitCost;
    // A quantity of 0 would make the option free, so it becomes 1 and the unit cost is already the
    // full price.
    if (group->multiple() == 0) {
        group->set_multiple(1);
        set_changed(true);
    } else {
        price = unitCost * group->multiple();
    }
    const QString text = priceText(price);
    // Prices are compared as shown, so a difference below the second decimal does not mark the
    // order as changed.
    if (text != group->price()) {
        group->set_price(text);
        set_changed(true);
    }
    processOrderItem(true);
}

// The group name is not needed, since the whole item is processed again.
void VeskOrder::optionPriceEdited(QString optionGroup)
{
    Q_UNUSED(optionGroup)
    set_changed(true);
    processOrderItem(false);
}

// Adds an option by hand, or changes the group if the item already has one of that name. Only a
// new group is marked as added. The order is saved at once.
void VeskOrder::addOption(QString optionGroup, QString optionDesc, bool isMulti)
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    set_changed(true);
    OptionGroup* group = item->getOptionGroup(optionGroup);
    if (!group) {
        group = new OptionGroup(item);
        group->assign_optionGroup(optionGroup);
        group->assign_isAdded(true);
        item->optionsModel()->append(group);
    }
    group->set_description(optionDesc);
    // The list must offer the new text next to a blank. As it is not empty, loadOptions will not
    // replace it with choices from a table.
    group->assign_descList({QString(), optionDesc});
    group->assign_isMulti(isMulti);
    saveOrder(0);
}

namespace {

// Returns the first group named "control" or "control type" in any letter case, or null if the
// item has neither.
OptionGroup* controlGroup(const VeskOrderItem& item)
{
    const auto* model = item.optionsModel();
    for (int i = 0; i < model->count(); ++i) {
        OptionGroup* group = model->at(i);
        const QString name = group->optionGroup();
        if (name.compare(QLatin1String("control"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("control type"), Qt::CaseInsensitive) == 0)
            return group;
    }
    return nullptr;
}

}

// The index is a row of the order, not of the option list. The choices come from the item's
// control group, or from m_controls if it has no such group; a row out of range gives an empty
// list.
QStringList VeskOrder::optionControls(int index)
{
    const VeskOrderItem* item =
        m_orderItemsModel && index >= 0 && index < m_orderItemsModel->count()
        ? m_orderItemsModel->at(index)
        : nullptr;
    if (!item)
        return QStringList();
    const OptionGroup* group = controlGroup(*item);
    return group ? group->descList() : item->m_controls;
}

// Companion of optionControls for the present choice. Without a control group there is no fallback
// and the text is empty.
QString VeskOrder::optionSelectedControl(int index)
{
    const VeskOrderItem* item =
        m_orderItemsModel && index >= 0 && index < m_orderItemsModel->count()
        ? m_orderItemsModel->at(index)
        : nullptr;
    if (!item)
        return QString();
    const OptionGroup* group = controlGroup(*item);
    return group ? group->description() : QString();
}

QString VeskOrder::supplierNotes()
{
    if (!_currentOrderItem)
        return QString();
    const QString dir = Catalogue::productDir(_currentOrderItem->bl_product());
    const QString ini = dir + QStringLiteral("/prod.ini");
    // The empty folder is tested as well, because the path would then be "/prod.ini" at the root
    // of the file system.
    if (dir.isEmpty() || !QFileInfo::exists(ini))
        return QString();
    QSettings prod(ini, QSettings::IniFormat);
    // Notes are kept in the "notes" section with the supplier as key; an unknown supplier gives an
    // empty text.
    return prod.value(QStringLiteral("notes/") + _currentOrderItem->bl_supplier()).toString();
}
