// The installer download from a local HTTPS file server: wall time against a bare GET written
// to disk chunk by chunk, and the memory it adds (the file is streamed, never held).
#include "benchsupport.h"
#include "cloud/downloadmanager.h"
#include "tests/support/recordingplatformservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {
QString peerDir()
{
    return qEnvironmentVariable("VLO_PEERS") + QStringLiteral("/bench_download_peer");
}

QUrl bigUrl(qint64 size)
{
    QFile port(peerDir() + QStringLiteral("/port"));
    port.open(QIODevice::ReadOnly);
    return QUrl(QStringLiteral("https://127.0.0.1:%1/big?bytes=%2")
                    .arg(QString::fromLatin1(port.readAll().trimmed()))
                    .arg(size));
}

void bareGet(QNetworkAccessManager& nam, const QUrl& url, const QString& path)
{
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QNetworkReply* reply = nam.get(QNetworkRequest(url));
    // Held to the same 8 MiB the manager holds: a download may never sit whole in memory, and
    // an unbounded reply would read on while the disk stalls, which the manager must not.
    reply->setReadBufferSize(8 * 1024 * 1024);
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { out.write(reply->readAll()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    out.write(reply->readAll());
    reply->deleteLater();
}

void managed(const QUrl& url)
{
    DownloadManager m;
    QEventLoop loop;
    QObject::connect(&m, &DownloadManager::finished, &loop, &QEventLoop::quit);
    m.append(url);
    loop.exec();
}
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const auto ca = QSslCertificate::fromPath(peerDir() + QStringLiteral("/ca.pem"));
    if (!Bench::check(!ca.isEmpty(), "the file server's CA"))
        return Bench::exitCode();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(ca);
    QSslConfiguration::setDefaultConfiguration(tls);

    const QString folder =
        QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
    QDir().mkpath(folder);
    const qint64 size = Bench::full() ? 256LL * 1024 * 1024 : 2LL * 1024 * 1024;
    const QUrl url = bigUrl(size);
    const QString saved = folder + QStringLiteral("/big");
    RecordingPlatformServices services;
    // Broken on purpose, the manager fetches half the file.
    const QUrl managedUrl = Bench::broken() ? bigUrl(size / 2) : url;

    QNetworkAccessManager nam;
    const QString floorFile = folder + QStringLiteral("/floor.bin");
    const Bench::Pair time = Bench::bestPair(
        Bench::rounds(), [&] { managed(managedUrl); }, [&] { bareGet(nam, url, floorFile); },
        [&] {
            QFile::remove(saved);
            QFile::remove(floorFile);
        });
    Bench::check(QFileInfo(floorFile).size() == size, "the bare GET got every byte");
    QFile::remove(saved);
    const qint64 memory = Bench::memoryOf([&] { managed(managedUrl); });
    Bench::check(QFileInfo(saved).size() == size, "the download saved every byte");
    QFile::remove(saved);
    QFile::remove(floorFile);

    std::printf("download of %lld MiB\n", size / (1024 * 1024));
    Bench::reportRatio("  DownloadManager against a bare GET", time.measured, time.floor, 1.5);
    std::printf("  peak memory growth %10.1f MiB  target 32 MiB\n", memory / 1048576.0);
    Bench::overTarget(memory > 32LL * 1024 * 1024);
    return Bench::exitCode();
}
