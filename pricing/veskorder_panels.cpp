// Panel widths of a main-line shutter from its width, frame and panel configuration.
#include "order/veskorder.h"

#include "order/optiongroup.h"
#include "order/veskorderitem.h"
#include "pricing/catalogue.h"
#include "pricing/panelinfo.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Shared result of the latest calcPanelWidths call, which _checkMainLineRules reads right
// afterwards. Each call clears it first, so it is empty after an early return and never holds
// panels of another item.
QList<PanelInfo> panelList;

namespace {

// All sizes are in millimetres. A frame width is taken off at each outer side.
constexpr int kClassicFrame = 45;
constexpr int kSlimFrame = 10;
constexpr int kOtherFrame = 16;
// Taken off on both sides of a post, so each post uses 16mm in all.
constexpr int kTPost = 8;
constexpr int kDoorGap = 4;
constexpr int kHingeGap = 2;
constexpr int kPanelGap = 2;

// Returns the earlier of two matches. The -1 of a failed search must be sorted out first, or
// std::min would prefer it.
int firstOf(const QString& s, const QString& a, const QString& b, int from)
{
    const int i = int(s.indexOf(a, from));
    const int j = int(s.indexOf(b, from));
    if (i < 0)
        return j;
    if (j < 0)
        return i;
    return std::min(i, j);
}

}

// Looks up without inserting; operator[] on this map would add an empty entry for a missing key.
QVariant mapValue(QMap<QString, QVariant>& map, const QString& key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? QVariant() : it.value();
}

// Gives 2 for a panel in a run of three equal letters, 1 for a pair and 0 for a single one. In
// "LLR" the result is 1, 1, 0. Threes are tested first because each contains a pair, and the
// search starts two letters back, the earliest start that still covers the index.
int panelFold(const QString& section, int index)
{
    if (section.size() < 2)
        return 0;
    const int b =
        firstOf(section, QStringLiteral("LLL"), QStringLiteral("RRR"), std::max(0, index - 2));
    if (b >= 0 && b <= index && index <= b + 2)
        return 2;
    const int d =
        firstOf(section, QStringLiteral("LL"), QStringLiteral("RR"), std::max(0, index - 1));
    if (d >= 0 && d <= index && index <= d + 1)
        return 1;
    return 0;
}

// Cuts the width into sections at the posts and custom positions, then shares each section equally
// among its panels. A Classic frame with "LR" at 1000 gives 1000 - 90 = 910, less 4 for the doors
// is 906, so 453 each and 451 after the panel gap. The configuration must be in upper case.
void VeskOrder::calcPanelWidths(const QString& config)
{
    panelList.clear();
    VeskOrderItem* item = _currentOrderItem;
    if (!item)
        return;
    const OptionGroup* frame = item->getOptionGroup(QStringLiteral("Frame Style"));
    if (!frame)
        return;
    const QString style = frame->description();
    int f = kOtherFrame;
    if (style == QLatin1String("Classic"))
        f = kClassicFrame;
    else if (style.contains(QLatin1String("Micro")) || style.contains(QLatin1String("Mini")))
        f = kSlimFrame;
    const int w = item->bl_width();

    QMap<QString, QVariant> data = item->dataMap();
    // Keyed by position, so the separators come out from left to right however they were entered.
    QMap<int, QChar> separators;
    const int nT = int(config.count(QLatin1Char('T')));
    const int nC = int(config.count(QLatin1Char('C')));
    for (int k = 1; k <= nT; ++k)
        separators[Catalogue::wholeNumber(mapValue(data, QStringLiteral("TPost%1").arg(k)))] =
            QLatin1Char('T');
    // A custom position at the same place as a T-post takes its place.
    for (int k = 1; k <= nC; ++k)
        separators[Catalogue::wholeNumber(mapValue(data, QStringLiteral("CPanel%1").arg(k)))] =
            QLatin1Char('C');
    const QList<int> pos = separators.keys();
    const int n = int(pos.size());

    // What is left are the separators in order; only a T takes post width, a C takes none.
    QString e = config;
    e.remove(QLatin1Char('L')).remove(QLatin1Char('R'));
    auto isPost = [&e](int i) { return i >= 0 && i < e.size() && e.at(i) == QLatin1Char('T'); };

    static const QRegularExpression splitter(QStringLiteral("[TC]"));
    // Empty parts are kept so that part i stays the one before separator i.
    const QStringList parts = config.split(splitter, Qt::KeepEmptyParts);

    QList<QPair<QString, int>> sections;
    if (n == 0) {
        sections.append({config, w - 2 * f});
    } else {
        for (int i = 0; i < n; ++i) {
            // A position of 0 means a missing measurement. Nothing has been added yet, so the list
            // stays empty.
            if (pos.at(i) == 0)
                return;
            int width = 0;
            if (i == 0) {
                width = pos.at(0) - f - (isPost(0) ? kTPost : 0);
            } else {
                width = pos.at(i) - pos.at(i - 1) - (isPost(i - 1) ? kTPost : 0)
                    - (isPost(i) ? kTPost : 0);
            }
            sections.append({parts.value(i), width});
        }
        sections.append({parts.last(), w - f - pos.at(n - 1) - (isPost(n - 1) ? kTPost : 0)});
    }

    for (const auto& section : qAsConst(sections)) {
        const QString& s = section.first;
        const int m = int(s.size());
        // Also keeps the division below from dividing by zero.
        if (m == 0)
            continue;
        const int net = section.second - (s.contains(QLatin1String("LR")) ? kDoorGap : kHingeGap);
        // Rounds to the nearest millimetre, halves upwards: 905 over two panels gives 453 each.
        const int each = int(std::floor(double(net) / m + 0.5));
        for (int k = 0; k < m; ++k)
            panelList.append({s.at(k), each - kPanelGap, false, panelFold(s, k)});
    }
}
