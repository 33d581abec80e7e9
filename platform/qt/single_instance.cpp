// One running instance per user session and display. A second start of the program on the same
// display hands its files (or a reopen) to the first over a local socket and exits: the Linux
// stand-in for the Mac's open-documents and reopen events sent to a running application. A start
// on another display, or in another login session, must not hand its files to a window the user
// cannot see there: it runs as an instance of its own.
#include "platform/qt/qt_view.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

#include <unistd.h>

namespace plat::qt {

namespace {

// An X display by its host and number: ":0.0", "unix:0" and ":0" are one display, whose screens
// one instance shows its windows on.
QString x_display(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^(?:unix(?=:))?(.*:\\d+)(?:\\.\\d+)?$"));
    const QRegularExpressionMatch m = form.match(name);
    return m.hasMatch() ? m.captured(1) : name;
}

// The display the program shows its windows on, as its environment names it.
QString display_name()
{
    const QString x11 = qEnvironmentVariable("DISPLAY"), wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland;
    if (!x11.isEmpty())
        return x_display(x11);
    if (!wayland.isEmpty())
        return wayland;
    return QGuiApplication::platformName();
}

// A display name as part of a file name: letters, digits, '-' and '_' stay, anything else becomes
// '_', so no '/' or ".." reaches the path; a long name is cut and marked with a hash of the whole,
// to keep within a socket path's length.
QString file_name_part(const QString& display)
{
    QString part;
    for (QChar c : display)
        part += (c.isLetterOrNumber() && c.unicode() < 128) || c == '-' || c == '_' ? c : QChar('_');
    constexpr int longest = 40;
    if (part.size() > longest) {
        const QByteArray hash = QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        part = part.left(longest - 13) + '-' + QString::fromLatin1(hash);
    }
    return part.isEmpty() ? QStringLiteral("none") : part;
}

// The user's session folder, which only the user can reach, or the temporary folder without one.
QString socket_folder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

QString instance_socket()
{
    return socket_folder() + QStringLiteral("/aerolune-%1-%2").arg(::getuid()).arg(file_name_part(display_name()));
}

// The message: "reopen" or "open", one absolute path per line, then an empty line.
QByteArray message_for(const QStringList& files)
{
    QByteArray m = files.isEmpty() ? QByteArrayLiteral("reopen\n") : QByteArrayLiteral("open\n");
    for (const QString& f : files)
        m += f.toUtf8() + '\n';
    return m + '\n';
}

void deliver(const QByteArray& message)
{
    QList<QByteArray> lines = message.split('\n');
    if (lines.isEmpty())
        return;
    if (lines.front() == "reopen") {
        app().deliver_reopen();
        return;
    }
    if (lines.front() != "open")
        return;
    std::vector<FolderItem> files;
    for (int i = 1; i < lines.size() && !lines[i].isEmpty(); ++i)
        files.emplace_back(std::filesystem::path(QString::fromUtf8(lines[i]).toStdString()));
    if (!files.empty())
        app().deliver_open_documents(files);
}

bool send(const QString& name, const QByteArray& message)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(message);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return true;
}

void serve(QLocalServer* server)
{
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            auto done = std::make_shared<bool>(false);
            auto take = [s, buffer, done] {
                *buffer += s->readAll();
                if (!*done && buffer->endsWith("\n\n")) {
                    *done = true;
                    deliver(*buffer);
                    s->disconnectFromServer();
                }
            };
            QObject::connect(s, &QLocalSocket::readyRead, s, take);
            QObject::connect(s, &QLocalSocket::disconnected, s, [s, take] {
                take();
                s->deleteLater();
            });
            take();
        }
    });
}

} // namespace

bool forward_to_running_instance(const QStringList& files, const QString& server_name)
{
    const QString name = server_name.isEmpty() ? instance_socket() : server_name;
    const QByteArray message = message_for(files);
    if (send(name, message))
        return true;
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        // Either another instance has just started listening, or one died and left its name.
        if (send(name, message)) {
            delete server;
            return true;
        }
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            delete server;
            return false; // run on without the server rather than not at all
        }
    }
    serve(server);
    return false;
}

} // namespace plat::qt
