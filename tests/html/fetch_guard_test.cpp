// While editing, the engine fetches pictures (and video and sound) and nothing else: a loopback
// server sees every request a fragment makes.

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Answers every request with 404 and keeps the requested paths.
class LoopbackServer {
public:
    LoopbackServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    paths_.append(QString::fromLatin1(request.split(' ').value(1)));
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    const QStringList& Paths() const { return paths_; }

private:
    QTcpServer server_;
    QStringList paths_;
};

class FetchGuardTest : public html_test::EngineFixture {};

TEST_F(FetchGuardTest, OnlyThePictureOfAFragmentIsRequested)
{
    LoopbackServer server;
    const QString fragment =
        QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><link rel=\"prefetch\" href=\"%2\">"
                       "<style>@import url(\"%3\"); @font-face { font-family: Far; src: url(\"%4\"); } "
                       "p { font-family: Far; }</style><p>text <img src=\"%5\"></p>")
            .arg(server.Url("/sheet.css"), server.Url("/next.html"), server.Url("/import.css"), server.Url("/font.woff"),
                 server.Url("/picture.png"));
    Fill(fragment);
    QTRY_VERIFY_WITH_TIMEOUT(server.Paths().contains("/picture.png"), 10000);
    // Whatever else the page would ask for has been asked for by now.
    QTest::qWait(1000);
    EXPECT_EQ(server.Paths(), QStringList{"/picture.png"});
}

}  // namespace
