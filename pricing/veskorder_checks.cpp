// Item checks: required choices, handle rules of the second line, and the panel, height and
// build-out rules of the main line. Each finding is a warning; none stops the pricing.
#include "order/veskorder.h"

#include "foundation/appsettings.h"
#include "foundation/qqmlobjectlistmodel.h"
#include "foundation/utils.h"
#include "order/optiongroup.h"
#include "order/veskorderitem.h"
#include "pricing/catalogue.h"
#include "pricing/panelinfo.h"

#include <QVariantMap>

#include <algorithm>

namespace {

// The templates below are filled with arg(): markers are replaced from the lowest number up, so
// the order of the arg() calls must follow the numbering. Here %1 is the name of the option group.
const QString kSelect = QStringLiteral("%1: You must make a selection");
const QString kNoRebate = QStringLiteral("No value for handle rebate position");
const QString kNoHRail = QStringLiteral("No value for handle H-Rail position");
const QString kNoConfig = QStringLiteral("No Panel Configuration");
const QString kMaxTPosts = QStringLiteral("You can only have a maximum of 5 T Posts");
const QString kNoTPost = QStringLiteral("No measurement for TPost%1");
const QString kMaxCPanels = QStringLiteral("You can only have a maximum of 5 custom width panels.");
const QString kNoCPanel = QStringLiteral("No measurement for Custom Panel %1");
const QString kEndsT = QStringLiteral("Panel Configuration cannot end with a T");
const QString kEndsC = QStringLiteral("Panel Configuration cannot end with a C");
const QString kTooNarrowNote = QStringLiteral(" <font color='red'> Too narrow</font>");
const QString kTooWideNote = QStringLiteral(" <font color='red'> Too wide</font>");
const QString kTooNarrow = QStringLiteral("Panel %1 is %2mm wide. Minimum panel width is 150mm");
const QString kMinHeight =
    QStringLiteral("Panel %1: Minimum height for %2 Louvre size with %3 Rails is %4mm");
const QString kPanelLine = QStringLiteral("%1. %2 %3mm %4");
const QString kPanelsTail =
    QStringLiteral("<br><br><font size='2'>Widths after accounting for:<br>Frame width, T-Post "
                   "widths<br>Hinges & LR door gaps");
const QString kTallStyle = QStringLiteral(
    "For a height over 2200mm you must select Divider Rails or Tier on Tier shutter Style");
const QString kTierTooTall = QStringLiteral("Each tier height must not exceed 2200mm");
const QString kSectionTooTall =
    QStringLiteral("Each divider rail section height must not exceed 2200mm");
const QString kNoRail1 = QStringLiteral("No measurement for Divider Rail 1");
const QString kNoRail2 = QStringLiteral("No measurement for Divider Rail 2");
const QString kNoTransom = QStringLiteral("No measurement for Transom height");
const QString kTransomTooHigh = QStringLiteral("Transom height exceeds Shutter height");
const QString kNoSplit = QStringLiteral("No measurement for Split height");
const QString kSplitTooHigh = QStringLiteral("Split height exceeds Shutter height");
const QString kNoBuildouts = QStringLiteral("No values for Custom Buildouts");

// Both limits are in millimetres and are also written out in the message texts above, so a new
// value has to be changed in both places.
constexpr int kMinPanelWidth = 150;
constexpr int kMaxSection = 2200;

// Indexed by the fold kind 0 to 2, the same index that picks a column of maxWidth.
const char* const kFoldNames[] = {"Single Hung", "Bi Fold", "Multi Fold"};

// One row of width limits. The louvre text is searched for inside the chosen louvre size, and the
// message takes the panel number, the fold name and the limit, in that order.
struct LouvreLimit
{
    const char* louvre;
    int maxWidth[3]; // by fold kind
    const char* message;
};

// The first row whose text occurs in the louvre size wins. A limit is still allowed: a bi-fold
// panel with 76mm louvres passes at 800mm and is reported at 801mm.
const LouvreLimit kLouvreLimits[] = {
    {"63", {800, 800, 700}, "Panel %1: %2 Panels with 63mm Louvres cannot exceed %3mm."},
    {"76", {850, 800, 700}, "Panel %1: %2 Panels with 76mm Louvres cannot exceed %3mm."},
    {"89", {900, 800, 700}, "Panel %1: %2 Panels with 89mm Louvres cannot exceed %3mm."},
};

// Minimum drop by the exact rail and louvre descriptions; 0 for any other pair.
int minimumDrop(const QString& rail, const QString& louvre)
{
    // The position in this list enters the formulas below, so its order matters: 63mm is 0, 76mm
    // is 1 and 89mm is 2.
    static const QStringList louvres{QStringLiteral("63mm"), QStringLiteral("76mm"),
                                     QStringLiteral("89mm")};
    const int l = int(louvres.indexOf(louvre));
    if (l < 0)
        return 0;
    // A 50mm rail with a 76mm louvre gives 180 + 10 * 1 = 190; a 100mm rail with an 89mm louvre
    // gives 290 + 10 * 2 = 310.
    if (rail == QLatin1String("50mm"))
        return 180 + 10 * l;
    if (rail == QLatin1String("100mm"))
        return 290 + 10 * l;
    // With 0 as the minimum, the caller's test drop < minDrop cannot fail for a drop of zero or
    // more.
    return 0;
}

// Reads one measurement as a whole number. The rules below take 0 to mean that nothing was
// entered.
int measure(const QVariantMap& data, const QString& key)
{
    return Catalogue::wholeNumber(data.value(key));
}

}

// Warns when the named group exists but has no choice. Unlike _checkRequiredSelections it ignores
// the required flag, because the handle type alone decides that the choice is needed. An item
// without such a group gets no warning.
void VeskOrder::checkOptionWarning(const QString& groupName)
{
    if (!_currentOrderItem)
        return;
    const OptionGroup* group = _currentOrderItem->getOptionGroup(groupName);
    if (group && group->description().isEmpty())
        _currentOrderItem->m_warnings.append(kSelect.arg(group->optionGroup()));
}

// Warns once for each required group left blank. loadOptions clears the required flag of a group
// it gives a default choice, so such a group is not reported here. Without an item or a group list
// the loop does not run.
void VeskOrder::_checkRequiredSelections()
{
    VeskOrderItem* item = _currentOrderItem;
    const auto* groups = item ? item->optionsModel() : nullptr;
    for (int i = 0; groups && i < groups->count(); ++i) {
        const OptionGroup* group = groups->at(i);
        // A screen-only choice list is never shown, so it can never be chosen.
        if (!group || group->optionGroup().endsWith(QLatin1Char('-')))
            continue;
        if (group->isReqd() && group->description().isEmpty())
            item->m_warnings.append(kSelect.arg(group->optionGroup()));
    }
}

// The handle type decides which other choices and measurements must be present. Warnings are
// appended to those the item already has.
void VeskOrder::_checkHandleRules()
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    const QString type = item->getGroupDescription(QStringLiteral("Handle Type"));
    if (!type.startsWith(QLatin1String("Window")) && !type.contains(QLatin1String("Door")))
        return;
    checkOptionWarning(QStringLiteral("Handle Location"));
    const QVariantMap data = item->dataMap();
    if (type.startsWith(QLatin1String("window"), Qt::CaseInsensitive)) {
        checkOptionWarning(QStringLiteral("Handle Colour"));
        const QVariant rebate = data.value(QStringLiteral("Handle_Rebate_Position"));
        // The rebate position may be a positive number or the exact word Centre; anything else
        // counts as missing.
        if (!(Catalogue::wholeNumber(rebate) > 0 || rebate.toString() == QLatin1String("Centre")))
            item->m_warnings.append(kNoRebate);
        checkOptionWarning(QStringLiteral("Handle Packer"));
    }
    // This is a separate test and not an else branch, so a type such as "Window Door" has to meet
    // both sets of rules.
    if (type.contains(QLatin1String("door"), Qt::CaseInsensitive)) {
        checkOptionWarning(QStringLiteral("Door Handle Colour"));
        if (!(measure(data, QStringLiteral("HRailPosition")) > 0))
            item->m_warnings.append(kNoHRail);
    }
}

// Appends its findings to the item's warnings, in an order that matters: the panel step runs only
// if the list is still empty after the configuration checks. Besides warnings it refills
// panelList, writes the panel description and sets the quantity of the Build Out group.
void VeskOrder::_checkMainLineRules()
{
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    QStringList& warnings = item->m_warnings;
    const QVariantMap data = item->dataMap();
    // Upper case lets the letter counts here and the splitting in calcPanelWidths work on one form
    // of the text.
    const QString config = data.value(QStringLiteral("PanelConfig")).toString().toUpper();
    const int drop = item->bl_drop();

    // Panel configuration.
    if (config.isEmpty()) {
        warnings.append(kNoConfig);
    } else {
        const int posts = int(config.count(QLatin1Char('T')));
        if (posts > 5)
            warnings.append(kMaxTPosts);
        // Stopping at 5 keeps the list short: with seven T posts the maximum is reported once,
        // followed by at most five missing measurements.
        for (int k = 1; k <= std::min(posts, 5); ++k) {
            if (measure(data, QStringLiteral("TPost%1").arg(k)) == 0)
                warnings.append(kNoTPost.arg(k));
        }
        const int customs = int(config.count(QLatin1Char('C')));
        if (customs > 5)
            warnings.append(kMaxCPanels);
        for (int k = 1; k <= std::min(customs, 5); ++k) {
            if (measure(data, QStringLiteral("CPanel%1").arg(k)) == 0)
                warnings.append(kNoCPanel.arg(k));
        }
        // A configuration that ends in a separator has no panel after it. Only one of the two
        // messages can apply, as there is one last letter.
        if (config.endsWith(QLatin1Char('T')))
            warnings.append(kEndsT);
        else if (config.endsWith(QLatin1Char('C')))
            warnings.append(kEndsC);
    }

    const QString style = item->getGroupDescription(QStringLiteral("Shutter Style"));

    // Per-panel widths and heights, only while nothing else is wrong.
    const bool checkPanels =
        Utils::localSettings->value(QStringLiteral("panelWidthChk_b"), true).toBool();
    // The whole warning list of the item is tested, so a finding added by an earlier check also
    // skips this part. For calcPanelWidths it means that the configuration is not empty and that
    // no T post or custom panel measurement is 0.
    if (warnings.isEmpty() && checkPanels) {
        // Must come before the loop below, which reads the shared panelList filled by this call.
        calcPanelWidths(config);
        const QString louvre = item->getGroupDescription(QStringLiteral("Louvre Size"));
        const QString rail = item->getGroupDescription(QStringLiteral("Rail Size"));
        if (!louvre.isEmpty()
            && (config.contains(QLatin1Char('L')) || config.contains(QLatin1Char('R')))) {
            // Stays null for a louvre size outside the table; then panels are checked for the
            // minimum width but have no maximum.
            const LouvreLimit* limit = nullptr;
            for (const LouvreLimit& l : kLouvreLimits) {
                if (louvre.contains(QLatin1String(l.louvre))) {
                    limit = &l;
                    break;
                }
            }
            const int minDrop = minimumDrop(rail, louvre);
            QStringList lines;
            int n = 0;
            for (const PanelInfo& panel : qAsConst(panelList)) {
                ++n;
                // The clamp keeps the index inside the three entries of maxWidth and kFoldNames.
                const int fold = std::clamp(panel.fold, 0, 2);
                QString note;
                // A panel gets at most one width note. Exactly 150mm is accepted, 149mm is too
                // narrow.
                if (panel.width < kMinPanelWidth) {
                    note = kTooNarrowNote;
                    warnings.append(kTooNarrow.arg(n).arg(panel.width));
                } else if (limit && panel.width > limit->maxWidth[fold]) {
                    note = kTooWideNote;
                    warnings.append(QString::fromLatin1(limit->message)
                                        .arg(n)
                                        .arg(QLatin1String(kFoldNames[fold]))
                                        .arg(limit->maxWidth[fold]));
                }
                // The drop is the same for all panels, so when it is too low the warning comes
                // once per panel, each with its own number.
                if (drop < minDrop)
                    warnings.append(kMinHeight.arg(n).arg(louvre, rail).arg(minDrop));
                lines.append(kPanelLine.arg(n).arg(panel.letter).arg(panel.width).arg(note));
            }
            // The description lists every panel, also those without a note. When the panel checks
            // are skipped this method leaves the item's text as it was.
            item->assign_panelsDesc(lines.join(QStringLiteral("<br>")) + kPanelsTail);
        }
    }

    // Tall shutters.
    if (drop > kMaxSection) {
        // A shutter over the limit has to be divided. If the style does not divide it there are no
        // sections to measure, so this warning stands alone.
        if (!style.contains(QLatin1String("Divider"))
            && !style.contains(QLatin1String("Tier on Tier"))) {
            warnings.append(kTallStyle);
        } else if (style.contains(QLatin1String("Tier"))) {
            // The height of the lower tier is kept under a different key depending on whether the
            // style has a transom.
            const int h = measure(data,
                                  style.contains(QLatin1String("no Transom"))
                                      ? QStringLiteral("SplitHeight")
                                      : QStringLiteral("TransomHeight"));
            // The larger tier decides. A drop of 4300 split at 2100 leaves 2200 and passes; a drop
            // of 4500 split at 2200 leaves 2300 and is reported. A height of 0 is left to the
            // missing-measurement checks further down. The 64-bit type keeps the subtraction from
            // overflowing.
            if (h > 0 && std::max<qint64>(h, qint64(drop) - h) > kMaxSection)
                warnings.append(kTierTooTall);
        } else if (style.contains(QLatin1String(" 2"))) {
            const qint64 d1 = measure(data, QStringLiteral("DividerRail1"));
            const qint64 d2 = measure(data, QStringLiteral("DividerRail2"));
            // Two rails make three sections. With a drop of 6000 and rails at 2000 and 4300 they
            // are 2000, 2300 and 1700, so the middle one is reported. Nothing is judged while both
            // rails are blank.
            if (d1 + d2 > 0
                && (d1 > kMaxSection || d2 - d1 > kMaxSection || drop - d2 > kMaxSection))
                warnings.append(kSectionTooTall);
        } else {
            const qint64 d1 = measure(data, QStringLiteral("DividerRail1"));
            // One rail makes two sections: with a drop of 3000 and a rail at 700 the other section
            // is 2300, which is too tall.
            if (d1 >= 2 && std::max<qint64>(d1, drop - d1) > kMaxSection)
                warnings.append(kSectionTooTall);
        }
    }

    // Divider rails and transoms, at any drop.
    if (style.contains(QLatin1String("Divider"))
        && measure(data, QStringLiteral("DividerRail1")) == 0)
        warnings.append(kNoRail1);
    // This style also contains "Divider", so both rails can be reported as missing for the same
    // item.
    if (style.contains(QLatin1String("Divider Rail x 2"))
        && measure(data, QStringLiteral("DividerRail2")) == 0)
        warnings.append(kNoRail2);
    if (style.contains(QLatin1String("with transom"), Qt::CaseInsensitive)) {
        const int h = measure(data, QStringLiteral("TransomHeight"));
        if (h == 0)
            warnings.append(kNoTransom);
        else if (h >= drop)
            warnings.append(kTransomTooHigh);
    } else if (style.contains(QLatin1String("no transom"), Qt::CaseInsensitive)) {
        const int h = measure(data, QStringLiteral("SplitHeight"));
        if (h == 0)
            warnings.append(kNoSplit);
        else if (h >= drop)
            warnings.append(kSplitTooHigh);
    }

    // Build-out quantity: one per side with a custom size.
    if (OptionGroup* buildOut = item->getOptionGroup(QStringLiteral("Build Out"))) {
        if (buildOut->description() != QLatin1String("Custom")) {
            // Puts the quantity back to 1 when the choice is no longer Custom, so an earlier count
            // of sides does not stay in the price.
            buildOut->set_multiple(1);
        } else {
            // Sides are counted by their unit: "L:20mm R:20mm" contains "mm" twice and gives 2.
            // For a multi group, calcBlindOptionCosts multiplies the unit price by this number.
            const int sides = int(
                data.value(QStringLiteral("CustomBuildout")).toString().count(QLatin1String("mm")));
            buildOut->set_multiple(sides);
            if (sides == 0)
                warnings.append(kNoBuildouts);
        }
    }
}
