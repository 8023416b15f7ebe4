#pragma once
// What the screen benchmarks share: the application's objects, waiting for a frame, the main
// window's part around a real screen, and orders made of copies of the capture fixture's first
// item.
#include "app/startup.h"
#include "bench/benchsupport.h"
#include "cloud/cloudcomms.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "order/savedorders.h"
#include "order/veskorder.h"
#include "tests/qml/capturefixtures.h"
#include "tests/support/fakemeasuringdevice.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QString>
#include <QTest>

// What every screen benchmark does once its application object is made: the resources, a
// QML warning fails the run, and the names the stores are found by. Outside the namespace:
// Q_INIT_RESOURCE must not be used inside one.
inline void startScreenBench()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(fonts);
    QmlTestSupport::watchWarnings(QmlTestSupport::WarningScope::Qml);
    QmlTestSupport::onUnexpectedWarning([](const QString& text, const QMessageLogContext&) {
        Bench::check(false, qPrintable(QStringLiteral("QML warning: ") + text));
    });
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vlo"));
}

namespace ScreenBench {

// Waits for the window's next frame; false when none came within the bound.
inline bool nextFrame(QQuickWindow* window)
{
    bool swapped = false;
    const auto connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    window->update();
    const bool ok = QTest::qWaitFor([&swapped] { return swapped; }, 30000);
    QObject::disconnect(connection);
    return ok;
}

// What the application gives the screens: the order, the cloud, the platform layer and the
// measuring device, published on an engine that fails the run on any QML warning; the saved
// lists too when given.
struct Host
{
    explicit Host(QGuiApplication& app, SavedOrders* lists = nullptr) : cloud(&order)
    {
        cloud.updateSettings();
        QmlTestSupport::watchEngineWarnings(&engine);
        if (lists)
            lists->createModels(engine, &app);
        order.createModels(engine, &app);
        publishContextProperties(engine.rootContext(),
                                 {&cloud, &order, &platform, &services, &device});
    }

    VeskOrder order;
    CloudComms cloud;
    Platform platform;
    RecordingPlatformServices services;
    FakeMeasuringDevice device;
    QQmlApplicationEngine engine;
};

// What the main window gives a full-size screen, around a loader of the real one (named
// "screenLoader"); with `active` false the screen is made when the loader is switched on.
inline QByteArray host(const QString& source, bool active, int width = 1024, int height = 700)
{
    return QStringLiteral(R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    id: applicationWindow
    property bool showPrices: false
    property bool touchScreen: false
    property string deviceType: "desktop"
    property int minScreenWidth: 768
    property int toolBarHeight: 60
    property Item mainPage: mainPage
    width: %3; height: %4; visible: true
    FontLoader { id: fontAwesome; source: "qrc:/res/fontawesome-webfont.ttf" }
    Item {
        id: mainPage
        anchors.fill: parent
        function sendOrders() {}
        Loader {
            objectName: "screenLoader"
            anchors.fill: parent
            active: %2
            source: "%1"
        }
        Loader { id: compLoader; anchors.fill: parent }
    }
}
)")
        .arg(source, active ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(width)
        .arg(height)
        .toUtf8();
}

// Loads `qml` into `engine` and waits for its window to be shown; null, with the run failed
// as `what`, when it is not.
inline QQuickWindow* showHost(QQmlApplicationEngine& engine, const QByteArray& qml,
                              const char* what)
{
    engine.loadData(qml);
    auto* window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    return Bench::check(window && QTest::qWaitForWindowExposed(window), what) ? window : nullptr;
}

// An order `id` of `count` copies of the fixture's first item, four to a room, each with
// `itemKeys` set over it and `orderKeys` on the order; written to the orders folder.
inline void writeOrder(const QString& id, int count, const QJsonObject& itemKeys = {},
                       const QJsonObject& orderKeys = {})
{
    const QJsonObject fixture =
        CaptureFixtures::fixtureOrder(QString::fromLatin1(CaptureFixtures::orderID));
    const QJsonObject item = fixture.value(QStringLiteral("items")).toArray().at(0).toObject();
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        QJsonObject copy = item;
        copy.insert(QStringLiteral("room"), QStringLiteral("Room %1").arg(i / 4));
        for (auto k = itemKeys.begin(); k != itemKeys.end(); ++k)
            copy.insert(k.key(), k.value());
        items.append(copy);
    }
    QJsonObject order = orderKeys;
    order.insert(QStringLiteral("orderID"), id);
    order.insert(QStringLiteral("items"), items);
    TestSupport::writeFile(Utils::ordersFolder + id,
                           QJsonDocument(order).toJson(QJsonDocument::Compact));
}

}
