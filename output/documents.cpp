// The HTML order document and the one-off delivery address lines.
#include "output/documents.h"

#include "admin/businessmanager.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/ordersortfilterproxymodel.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"

#include <QDateTime>
#include <QLocale>

namespace {

// These fragments are raw markup and join the document unescaped, so order data may enter them
// only through a placeholder, already escaped or as a number.
const QString kDoctype = QStringLiteral("<!doctype html><html><body style=\"font-family:Helvetica, "
                                        "Arial, sans-serif;font-size:14px;\">");
const QString kSent = QStringLiteral("<i><b>Sent to Supplier: %1</i></b><br>");
const QString kSentFormat = QStringLiteral("dd MMM yyyy hh:mm a");
const QString kOrderRef = QStringLiteral("Order Ref: ");
const QString kOrderID = QStringLiteral("Order ID: ");
const QString kAccount = QStringLiteral("<br>Quillane Account: ");
const QString kDeliverToHeading = QStringLiteral("<br><b>Deliver to:</b>");
const QString kDeliverTo = QStringLiteral("Deliver To: ");
const QString kStilesOnly = QStringLiteral("Option: STILES ONLY");
const QString kCustomer = QStringLiteral("<b>Customer:</b>");
const QString kOrderNotes = QStringLiteral("</b><b>Customer Order Notes:</b>");
const QString kSupplierNotes = QStringLiteral("<b>Supplier Notes:</b>");
const QString kPara = QStringLiteral("<p  style='margin-left: 40px'>");
const QString kParaEnd = QStringLiteral("</p>");
const QString kBreak = QStringLiteral("<br>");
const QString kHandlesPrefix = QStringLiteral("Extra Handles:");
const QString kHandles = QStringLiteral("</b></b>%1</b> x %2");
const QString kRule = QStringLiteral("<hr>");
const QString kExcluded = QStringLiteral("<b>EXCLUDED FROM ORDER</b>");
const QString kOf = QStringLiteral(" of ");
const QString kRoomStart = QStringLiteral("<b>Room: ");
const QString kBoldEnd = QStringLiteral("</b>");
const QString kMultiple = QStringLiteral("Multiple:  <b>x%1</b> of this item");
const QString kMainHeading = QStringLiteral("<p  style='margin-left: 40px'><b>Varlo Shutter</b>");
const QString kSecondHeading =
    QStringLiteral("<p  style='margin-left: 40px'><b>Snugra Shutter</b>");
const QString kSize = QStringLiteral("</b>Width: %1mm Height: %2mm");
const QString kNotes = QStringLiteral("Notes: ");
const QString kColon = QStringLiteral(": ");
const QString kTimes = QStringLiteral(": x ");
const QString kPreAssembled = QStringLiteral("Pre-assembled: true");
const QString kItemEnd = QStringLiteral("</p><hr>");

// Order files come from imports and other users, the store from the cloud: every value is
// escaped before it joins the markup. Written straight into the document, which can be long.
void appendEscaped(QString& out, const QString& text)
{
    // One pass over the source keeps the '&' of an entity just written from being escaped again:
    // "a<b&c" becomes "a&lt;b&amp;c".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
}

QString esc(const QString& text)
{
    QString out;
    // Entities make the result longer than the source, so this is a starting capacity, not a
    // limit.
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

// Escaped first, so the breaks are the only markup in the text.
QString withBreaks(const QString& text)
{
    QString t = esc(text);
    t.replace(QLatin1Char('\n'), kBreak);
    return t;
}

// A missing key reads as an empty string, so callers need no check of their own.
QString text(const QVariantMap& props, const char* key)
{
    return props.value(QLatin1String(key)).toString();
}

// A missing key counts as false, as do the strings "0", "false" and the empty one, by QVariant's
// conversion rules.
bool flag(const QVariantMap& props, const char* key)
{
    return props.value(QLatin1String(key)).toBool();
}

// The counting pass and the writing pass in orderDetails must both use this test, or the printed
// total would cover other items than those shown.
bool listed(const VeskOrderItem& item, bool full)
{
    return full || !item.bl_exclude();
}

// A new item has a multiple of 0, which still means one shutter, so anything below 1 counts as 1.
int units(const VeskOrderItem& item)
{
    return item.bl_multiple() < 1 ? 1 : item.bl_multiple();
}

// Appends one item block, each entry after a "<br>".
void appendItem(QString& out, const VeskOrderItem& item, bool full, int k, int total)
{
    // Excluded items get this far only in the full document, where they are marked instead of left
    // out.
    if (full && item.bl_exclude())
        out += kBreak + kExcluded;
    out += kBreak + QString::number(k) + kOf + QString::number(total);
    out += kBreak + kRoomStart;
    appendEscaped(out, item.room());
    out += kBoldEnd;
    if (item.bl_multiple() > 1)
        out += kBreak + kMultiple.arg(item.bl_multiple());
    // The product's line picks the heading here and decides further down whether the pre-assembled
    // entry may appear.
    const bool second = Utils::isSecondLine(item.bl_product());
    // Either heading opens a paragraph that kItemEnd closes, so every entry between them is
    // indented with it.
    out += kBreak + (second ? kSecondHeading : kMainHeading);
    out += kBreak + kSize.arg(item.bl_width()).arg(item.bl_drop());
    if (!item.bl_notes().isEmpty()) {
        out += kBreak + kNotes;
        appendEscaped(out, item.bl_notes());
    }

    const auto* groups = item.optionsModel();
    for (int i = 0; groups && i < groups->count(); ++i) {
        const OptionGroup* group = groups->at(i);
        if (!group)
            continue;
        const QString name = group->optionGroup();
        const QString description = group->description();
        // A group is passed over when it has no description, when its name ends in '-' or when its
        // code is exactly "-".
        if (description.isEmpty() || name.endsWith(QLatin1Char('-'))
            || group->m_code == QLatin1String("-"))
            continue;
        out += kBreak;
        // A group whose description repeats its name is printed once, without the colon. Otherwise
        // name "Colour" with description "White" gives "Colour: White", and a multi group of 2
        // adds ": x 2".
        if (description != name) {
            appendEscaped(out, name);
            out += kColon;
        }
        appendEscaped(out, description);
        if (group->isMulti())
            out += kTimes + QString::number(group->multiple() < 1 ? 1 : group->multiple());
    }

    // dataMap() returns by value, so the copy is held here: both iterators must come from one map
    // that outlives the loop. Entries come out in key order.
    const QVariantMap data = item.dataMap();
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        QString key = it.key();
        // Underscores become spaces for display only, so "Left_side" prints as "Left side" while
        // the stored key stays as it was.
        key.replace(QLatin1Char('_'), QLatin1Char(' '));
        out += kBreak;
        appendEscaped(out, key);
        out += kColon;
        appendEscaped(out, it.value().toString());
    }
    // Only the presence of the key counts: a "Flatpack" entry suppresses this line even when its
    // value is false.
    if (!second && !data.contains(QStringLiteral("Flatpack")))
        out += kBreak + kPreAssembled;
    out += kBreak + kItemEnd;
}

}

QString Documents::orderDetails(bool full) const
{
    const VeskOrder& o = *m_order;
    const QVariantMap props = o.properties();
    // Header entries are gathered in a list and joined with breaks at the end, so an entry needs
    // no break of its own. Item blocks are appended to the joined text afterwards.
    QStringList e;
    e.append(kDoctype);

    // The C locale keeps month names in English whatever the user's language is. An order without
    // a valid sent date gets no line.
    if (o.sentDate().isValid())
        e.append(kSent.arg(QLocale::c().toString(o.sentDate(), kSentFormat)));
    // The reference is printed only when it differs from the order ID shown next.
    if (o.manOrderID() != o.orderID())
        e.append(kOrderRef + esc(o.manOrderID()));

    const QString accountName = text(props, "AccountName");
    const QString account = BusinessManager::accountIDforName(accountName);
    e.append(kOrderID + esc(o.orderID()) + kAccount + esc(account) + QStringLiteral(" : ")
             + esc(accountName));

    const QString delivery = text(props, "list1sel_s");
    // Collection comes first, so an order marked "Collect" in any letter case ignores a one-off
    // address even if da_used is set. The saved location is looked up only when neither applies,
    // and an empty result prints nothing.
    if (delivery.startsWith(QLatin1String("collect"), Qt::CaseInsensitive)) {
        e.append(esc(delivery));
    } else if (flag(props, "da_used")) {
        e.append(kDeliverToHeading);
        // Appending a list adds each address line as its own entry, so the final join puts a break
        // between them.
        e.append(dropAddress(props));
    } else {
        const QString location =
            BusinessManager::getOriginalLocationName(account, text(props, "delAddr"));
        if (!location.isEmpty())
            e.append(kDeliverTo + esc(location));
    }
    if (flag(props, "stilesOnly"))
        e.append(kStilesOnly);
    // An empty entry leaves two breaks in a row after the join, which shows as a blank line.
    e.append(QString());

    // Customer details and order notes appear only in the full document, while the supplier notes
    // below go into both.
    if (full) {
        e.append(kCustomer);
        e.append(kPara
                 + Utils::joinParts({esc(o.custName()), withBreaks(o.custAddr()),
                                     esc(o.custPcode()), esc(o.custEmail()), esc(o.custPhone())},
                                    kBreak)
                 + kParaEnd);
        if (!o.orderNotes().isEmpty()) {
            e.append(kOrderNotes);
            e.append(kPara + withBreaks(o.orderNotes()) + kParaEnd);
        }
    }
    if (!o.jobNotes().isEmpty()) {
        e.append(kSupplierNotes);
        e.append(kPara + withBreaks(o.jobNotes()) + kParaEnd);
    }
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (!it.key().startsWith(kHandlesPrefix))
            continue;
        bool ok = false;
        const int count = it.value().toInt(&ok);
        // Text that is not a number, zero and negative counts print nothing. Both values go into
        // one arg() call, so a "%2" inside the key is not taken for a placeholder.
        if (ok && count > 0)
            e.append(kHandles.arg(esc(it.key()), QString::number(count)));
    }
    e.append(kRule);

    const auto* items = o.orderItemsModel();
    const int n = items ? items->count() : 0;
    // Every block prints the total, so it has to be summed before the first one is written. It
    // adds up units while k numbers blocks: multiples of 3 and 1 give "1 of 4" and "2 of 4".
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const VeskOrderItem* item = items->at(i);
        if (item && listed(*item, full))
            total += units(*item);
    }
    QString out = e.join(kBreak);
    // Room for about 1024 characters per item saves repeated reallocation; longer blocks still
    // fit.
    out.reserve(out.size() + n * 1024);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const VeskOrderItem* item = items->at(i);
        // The counter moves only for listed items, so skipped ones leave no gap in the numbering.
        if (item && listed(*item, full))
            appendItem(out, *item, full, ++k, total);
    }
    return out;
}

QStringList Documents::dropAddress(const QVariantMap& props)
{
    // The paragraph tags sit on the first and last entries, which are therefore never empty and
    // survive the split, keeping the paragraph balanced. Other blank fields vanish, including the
    // street line, which trimming empties when both its parts are missing.
    const QStringList lines{
        kPara + esc(text(props, "da_name")),
        QStringLiteral("%1 %2")
            .arg(esc(text(props, "da_streetnum")), esc(text(props, "da_street")))
            .trimmed(),
        esc(text(props, "da_buildcomp")),
        esc(text(props, "da_city")),
        esc(text(props, "da_postcode")),
        esc(text(props, "da_state")),
        esc(text(props, "da_country")),
        esc(text(props, "da_phone")) + kParaEnd,
    };
    // A '|' inside a field makes a line of its own, as the stored address records do.
    return lines.join(QLatin1Char('|')).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

VeskOrderItem* Documents::getOrderItem(int index, bool sorted, int* unused) const
{
    Q_UNUSED(unused)
    const auto* items = m_order->orderItemsModel();
    if (sorted) {
        // In sorted mode the index is a row of the proxy, whose filter may hide items, so it is
        // checked against the proxy's own row count before mapping.
        const OrderSortFilterProxyModel* proxy = m_order->orderItemsProxyModel();
        if (!proxy || index < 0 || index >= proxy->rowCount())
            return nullptr;
        index = proxy->mapToSource(proxy->index(index, 0)).row();
    }
    // This covers unsorted calls and also a failed mapping, which yields row -1; both end in a
    // null result that callers must expect.
    if (!items || index < 0 || index >= items->count())
        return nullptr;
    return items->at(index);
}
