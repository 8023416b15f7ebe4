#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Shared reading rules of the catalogue files and the list settings.
namespace Catalogue {

// The combo entry that asks for a new entry, and the band text that means "no band".
QString addLabel();
QString noBand();

// Folder of a product in the products folder, or empty text when the name is not a plain
// name (names from order files must never steer a path out of the catalogue).
QString productDir(const QString& product);

// A list setting as the configuration delivers it: a string list gives its entries, a text
// is split at "," keeping empty parts (so a missing value gives one empty entry).
QStringList parts(const QVariant& value);

// Boolean of a catalogue INI file: true unless empty, "0" or "false" (any case).
bool iniBool(const QVariant& value);

// Numbers of catalogue cells and settings, C locale only. A text that is not a finite
// decimal ("inf", "nan", hex, out of range) is not a number.
bool decimal(const QString& text, double& value);
double decimalOr0(const QString& text);
// A decimal integer cell ("1800.0" is not one); anything else reads as 0.
int wholeCell(const QString& text);
// A measurement of an item's data map; a value that is not a whole number reads as 0.
int wholeNumber(const QVariant& value);
// A number setting; a stored value that is not a finite number gives the default.
double numberSetting(const QVariant& value, double defaultValue);

// Yes test of the option group list: the lower-cased cell begins with "y".
bool isYes(const QString& cell);

}
