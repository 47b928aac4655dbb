#pragma once
// A small web server on the loopback interface for the viewer tests.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <utility>

namespace testsupport {

// A small web server on 127.0.0.1: each path answers with its body; a path
// marked `held` answers only when release() is called; a path marked
// `broken` promises more bytes than it sends and closes. It stops with the
// test.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        QByteArray type;
        QByteArray body;
        bool held = false;
        bool broken = false;
    };
    QHash<QByteArray, Answer> answers;

    bool listen()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QObject::destroyed, this, [this, socket] {
                    m_requests.remove(socket);
                    m_held.removeAll(socket);
                });
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_requests[socket] += socket->readAll();
                    if (!m_requests[socket].contains("\r\n\r\n"))
                        return;
                    // Taken out now: a later socket may be given the same
                    // address and must not find this request.
                    const QByteArray request = m_requests.take(socket);
                    const QByteArray path = request.split(' ').value(1).split('?').value(0);
                    emit requested(path);
                    const Answer a = answers.value(path, Answer{"text/plain", "missing"});
                    if (a.held) {
                        m_held.append(socket);
                        return;
                    }
                    answer(socket, a);
                });
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void release(const QByteArray& path)
    {
        for (QTcpSocket* s : std::exchange(m_held, {}))
            answer(s, Answer{answers.value(path).type, answers.value(path).body});
    }

signals:
    void requested(const QByteArray& path);

private:
    void answer(QTcpSocket* socket, const Answer& a)
    {
        const qsizetype promised = a.broken ? a.body.size() * 2 : a.body.size();
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: " + a.type + "\r\nContent-Length: "
                      + QByteArray::number(promised) + "\r\nConnection: close\r\n\r\n" + a.body);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_requests;
    QList<QTcpSocket*> m_held;
};

} // namespace testsupport
