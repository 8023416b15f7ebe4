import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The label at the left of a row of the capture form.
Label {
    Layout.preferredWidth: 150
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
}
