#include "order/optiongroup.h"

#include "foundation/utils.h"
#include "order/orderjson.h"
#include "order/propertyupdate.h"

#include <QJsonObject>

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
    if (m_description.isEmpty() || m_optionGroup.endsWith(QLatin1Char('-')))
        return false;
    Utils::jsonSetValue(json, "group", m_optionGroup);
    Utils::jsonSetValue(json, "description", m_description);
    Utils::jsonSetValue(json, "price", m_price);
    Utils::jsonSetValue(json, "manualPrice", m_manualPrice);
    if (m_multiple >= 2)
        Utils::jsonSetValue(json, "mult", m_multiple);
    Utils::jsonSetValue(json, "added", m_isAdded);
    Utils::jsonSetValue(json, "code", m_code);
    // The catalogue's code of the chosen option wins over the one read from the file.
    int pos = int(m_descList.indexOf(m_description));
    if (pos >= 0) {
        if (m_descList.first().isEmpty())
            --pos;
        if (pos >= 0 && pos < m_codes.size() && !m_codes.at(pos).isEmpty())
            Utils::jsonSetValue(json, "code", m_codes.at(pos));
    }
    for (auto it = m_optsCalcMap.begin(); it != m_optsCalcMap.end();) {
        if (it.value().isNull())
            it = m_optsCalcMap.erase(it);
        else
            ++it;
    }
    if (!m_optsCalcMap.isEmpty())
        json.insert(QStringLiteral("calc"), QJsonObject::fromVariantMap(m_optsCalcMap));
    return true;
}

void OptionGroup::read(const QJsonObject& json)
{
    m_optionGroup = OrderJson::text(json, "group");
    m_description = OrderJson::text(json, "description");
    m_code = OrderJson::text(json, "code");
    m_price = OrderJson::text(json, "price");
    m_manualPrice = OrderJson::flag(json, "manualPrice");
    const int mult = OrderJson::integer(json, "mult");
    m_multiple = mult < 1 ? 1 : mult;
    if (mult > 1)
        m_isMulti = true;
    m_isAdded = OrderJson::flag(json, "added");
    if (json.contains(QLatin1String("calc")))
        m_optsCalcMap = OrderJson::map(json.value(QLatin1String("calc")));
}
