#pragma once

#include <QObject>
#include <QQmlAbstractUrlInterceptor>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class RecordingPlatformServices;

class CloudComms;
class Platform;
class QQmlEngine;
class SavedOrders;
class VeskOrder;

namespace QmlTestSupport {
class PublishedModels;
}

// Stands in for the cloud services object: records the sending and transfer calls in order,
// answers checkInternet() as scripted and emits asyncResult on request.
class RecordingCloud : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool internet MEMBER m_internet)
public:
    using QObject::QObject;

    Q_INVOKABLE void asyncPostOrders() { m_calls.append(QStringLiteral("asyncPostOrders")); }
    // The real fetch waits for its replies; `fetchingTransfers` is what else happens meanwhile.
    Q_INVOKABLE void asyncGetTransfers()
    {
        m_calls.append(QStringLiteral("asyncGetTransfers"));
        emit fetchingTransfers();
    }
    Q_INVOKABLE void stopPosting() { m_calls.append(QStringLiteral("stopPosting")); }
    Q_INVOKABLE bool checkInternet() { return m_internet; }
    Q_INVOKABLE void checkFor_cfgUpdates(bool force = false) { Q_UNUSED(force) }
    Q_INVOKABLE QStringList takeCalls();
    Q_INVOKABLE void emitResult(const QString& text) { emit asyncResult(text); }

signals:
    void asyncResult(QString text);
    void fetchingTransfers();

private:
    QStringList m_calls;
    bool m_internet = false;
};

// Order files and warnings for the QML tests, published as "testFiles".
class TestFiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ordersFolder READ ordersFolder CONSTANT)
public:
    using QObject::QObject;
    QString ordersFolder() const;

    // Writes `order` as a compact order file `id` into `folder` ("", "in/", "post/", ...).
    Q_INVOKABLE bool placeOrder(const QString& folder, const QString& id, const QVariantMap& order);
    Q_INVOKABLE bool exists(const QString& relativePath) const;
    Q_INVOKABLE QVariantMap readOrder(const QString& relativePath) const;
    Q_INVOKABLE QStringList files(const QString& folder) const;
    // Empties every state folder.
    Q_INVOKABLE void clearOrders();
    // Puts a file or an empty folder where `relativePath` was, so saves and moves there fail.
    Q_INVOKABLE bool makeFile(const QString& relativePath);
    Q_INVOKABLE bool makeFolder(const QString& relativePath);
};

// Swaps the document view for the recording stub, so no screen test makes a web engine.
class WebViewStub : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl& url, DataType type) override;
};

// Publishes the real order, saved-order lists and settings stores, the Platform object and
// either the recording cloud object or, with VLO_REAL_CLOUD=1, the real not-connected one.
class ScreensSetup : public QObject
{
    Q_OBJECT
public:
    ScreensSetup();
    ~ScreensSetup() override;

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

private:
    std::unique_ptr<VeskOrder> m_order;
    std::unique_ptr<QObject> m_cloud;
    std::unique_ptr<SavedOrders> m_saved;
    // Only holds the models' context properties, which are copied to each test engine.
    std::unique_ptr<QmlTestSupport::PublishedModels> m_publisher;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<RecordingPlatformServices> m_services;
    TestFiles m_files;
    WebViewStub m_webViewStub;
};
