#include "order/optiongroup.h"

#include "order/orderjson.h"
#include "order/orderjsonwriter.h"
#include "order/propertyupdate.h"

#include <QJsonObject>

#include <algorithm>

OptionGroup::OptionGroup(QObject* parent) : QObject(parent) {}

OptionGroup::~OptionGroup() = default;

VLO_DEFINE_SETTER(OptionGroup, assign_optionGroup, optionGroup, const QString&)
VLO_DEFINE_SETTER(OptionGroup, assign_descList, descList, const QStringList&)
VLO_DEFINE_SETTER(OptionGroup, assign_isReqd, isReqd, bool)
VLO_DEFINE_SETTER(OptionGroup, assign_isMulti, isMulti, bool)
VLO_DEFINE_SETTER(OptionGroup, assign_isAdded, isAdded, bool)
VLO_DEFINE_SETTER(OptionGroup, assign_notes, notes, const QString&)

VLO_DEFINE_SETTER(OptionGroup, set_description, description, const QString&)
VLO_DEFINE_SETTER(OptionGroup, set_price, price, const QString&)
VLO_DEFINE_SETTER(OptionGroup, set_manualPrice, manualPrice, bool)
VLO_DEFINE_SETTER(OptionGroup, set_multiple, multiple, int)
VLO_DEFINE_SETTER(OptionGroup, set_optsCalcMap, optsCalcMap, const QVariantMap&)

bool OptionGroup::write(QJsonObject& json)
{
    OrderJsonWriter out;
    if (!write(out))
        return false;
    out.takeInto(json);
    return true;
}

bool OptionGroup::write(OrderJsonWriter& out)
{
    if (m_description.isEmpty() || m_optionGroup.endsWith(QLatin1Char('-')))
        return false;
    // The catalogue's code of the chosen option wins over the one read from the file.
    const QString* code = &m_code;
    // Without codes there is nothing to look up: the list of choices can be long.
    int pos = m_codes.isEmpty() ? -1 : int(m_descList.indexOf(m_description));
    if (pos >= 0) {
        if (m_descList.constFirst().isEmpty())
            --pos;
        if (pos >= 0 && pos < m_codes.size() && !m_codes.at(pos).trimmed().isEmpty())
            code = &m_codes.at(pos);
    }
    // Looked over first: erasing would unshare the map from the copies kept of it.
    const auto isNull = [](const QVariant& value) { return value.isNull(); };
    if (std::any_of(m_optsCalcMap.cbegin(), m_optsCalcMap.cend(), isNull)) {
        for (auto it = m_optsCalcMap.begin(); it != m_optsCalcMap.end();) {
            if (it.value().isNull())
                it = m_optsCalcMap.erase(it);
            else
                ++it;
        }
    }
    // Members in key order, as the file lists them.
    out.beginObject();
    out.set("added", m_isAdded);
    if (!m_optsCalcMap.isEmpty())
        out.map("calc", m_optsCalcMap);
    out.set("code", *code);
    out.set("description", m_description);
    out.set("group", m_optionGroup);
    out.set("manualPrice", m_manualPrice);
    if (m_multiple >= 2)
        out.set("mult", m_multiple);
    out.set("price", m_price);
    out.endObject();
    return true;
}

void OptionGroup::read(const QJsonObject& json)
{
    m_optionGroup.clear();
    m_description.clear();
    m_code.clear();
    m_price.clear();
    m_manualPrice = false;
    m_isAdded = false;
    int mult = 0;
    // One walk over the members: an order holds thousands of groups, and a lookup a key costs
    // more than the walk.
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("group"))
            m_optionGroup = OrderJson::text(it.value());
        else if (key == QLatin1String("description"))
            m_description = OrderJson::text(it.value());
        else if (key == QLatin1String("code"))
            m_code = OrderJson::text(it.value());
        else if (key == QLatin1String("price"))
            m_price = OrderJson::text(it.value());
        else if (key == QLatin1String("manualPrice"))
            m_manualPrice = OrderJson::flag(it.value());
        else if (key == QLatin1String("mult"))
            mult = OrderJson::integer(it.value());
        else if (key == QLatin1String("added"))
            m_isAdded = OrderJson::flag(it.value());
        else if (key == QLatin1String("calc"))
            m_optsCalcMap = OrderJson::map(it.value());
    }
    m_multiple = mult < 1 ? 1 : mult;
    if (mult > 1)
        m_isMulti = true;
}
