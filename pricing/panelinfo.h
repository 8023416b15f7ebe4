#pragma once

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// One panel of a main-line shutter, left to right.
struct PanelInfo
{
    QChar letter; // "L" left hinge, "R" right hinge
    int width = 0; // finished width, mm
    bool flag = false;
    int fold = 0; // 0 single hung, 1 bi-fold, 2 multi-fold
};

// The panels of the item processed last; refilled by VeskOrder::calcPanelWidths.
extern QList<PanelInfo> panelList;

// The value stored under key, or an invalid variant when the key is absent.
QVariant mapValue(QMap<QString, QVariant>& map, const QString& key);

// Fold kind of the letter at index within one section of a panel configuration.
int panelFold(const QString& section, int index);
