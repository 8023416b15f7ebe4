#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class CloudComms;
class QQuickItem;
class QQuickWindow;

// The whole application as it starts for a user, with a QtTest object run inside its event
// loop once the main window is up. The screens are driven through object names, with mouse
// and key events on the window.
namespace E2e {

// Runs the application on the real main window; `test` runs once the window exists, and its
// result is the exit status. The test's own arguments go to QTest.
int run(int argc, char** argv, QObject* test);

QQuickWindow* window();
// The object named `name` under `within` (the window when null).
QObject* find(const QString& name, QObject* within = nullptr);
QQuickItem* item(const QString& name, QObject* within = nullptr);
QString state();
// A click at the middle of the item; false when it is hidden or disabled.
bool click(QQuickItem* item);
bool click(const QString& name, QObject* within = nullptr);
// Clicks the field, moves to its end and types.
bool type(const QString& name, const QString& text, QObject* within = nullptr);
// Clicks the button of a dialog (its standard buttons) that reads `text`.
bool clickButton(QObject* dialog, const QString& text);
// Picks a row of a combo box by its text, as its popup would.
bool choose(const QString& name, const QString& text, QObject* within = nullptr);

// The cloud object the screens use.
CloudComms* cloud();
// Every text the sending chain reported to the screens, in order.
QStringList& reports();
// Every message of the log since watchMessages() was first called (from the test:
// QTest installs its own handler when it starts).
QStringList& messages();
void watchMessages();

// Peers of the stack (tools/stack), through its environment.
QString stackDir();
QString ftpOrders();
QString mailSpool();
// Empties the supplier's Orders/ folder and the mail spool.
bool clearPeerFolders();
// A peer command of tools/stack: stop, start, pause, resume.
bool stack(const QString& command, const QString& peer);
// Arms the mail stand-in's next answers; "ok" clears them.
bool mailMode(const QString& mode, int count = 1);
// Arms a fault of the object store's harness (a JSON object), or resets them (empty).
bool storeFault(const QByteArray& json);
// The object store's copy of an account object, read from its folder.
QByteArray storedObject(const QString& bucket, const QString& key);

// The picture of the window, checked to be the window's size and not one colour.
bool savePicture(const QString& file);

}
