// One running instance per user session and display. A second start of the program on the same
// display hands its files (or a reopen) to the first over a local socket, waits for the first to
// say it took them, and exits: the Linux stand-in for the Mac's open-documents and reopen events
// sent to a running application. A start on another display, or in another login session, must
// not hand its files to a window the user cannot see there: it runs as an instance of its own.
#include "platform/qt/qt_view.h"

#include "platform/qt/hand_over.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <string_view>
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

// How long a second start waits for the running instance to take its message. An instance that
// runs takes it at once, even with a dialog open (the socket is served in any Qt event loop).
constexpr int kAnswerMs = 2000;

void deliver(const std::vector<std::filesystem::path>& files)
{
    if (files.empty()) {
        app().deliver_reopen();
        return;
    }
    std::vector<FolderItem> items;
    for (const auto& f : files)
        items.emplace_back(f);
    app().deliver_open_documents(items);
}

enum class Sent { Taken, NoServer, NoAnswer };

Sent send(const QString& name, const QByteArray& message)
{
    const QDeadlineTimer deadline(kAnswerMs);
    const auto left = [&] { return int(std::max<qint64>(deadline.remainingTime(), 0)); };
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(left())) {
        // Nobody listens (no socket, or one an instance that died left behind). Anything else,
        // such as the full backlog of a stopped instance, is an instance that does not answer.
        const auto e = socket.error();
        return e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError ? Sent::NoServer
                                                                                                   : Sent::NoAnswer;
    }
    // A stopped instance still has its connections accepted and their bytes buffered by the
    // system: only its answer tells that it took the message.
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(left()))
            return Sent::NoAnswer;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(left()))
            return Sent::NoAnswer;
    char answer = 0;
    socket.getChar(&answer);
    socket.disconnectFromServer();
    return answer == kHandOverTaken ? Sent::Taken : Sent::NoAnswer;
}

void serve(QLocalServer* server)
{
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            auto reader = std::make_shared<HandOverReader>();
            auto take = [s, reader] {
                if (reader->state() != HandOverReader::State::Reading)
                    return;
                const QByteArray bytes = s->readAll();
                switch (reader->feed(std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
                case HandOverReader::State::Reading: return;
                case HandOverReader::State::Refused: s->abort(); return;
                case HandOverReader::State::Done:
                    s->putChar(kHandOverTaken);
                    deliver(reader->files());
                    s->disconnectFromServer(); // once the answer is written
                    return;
                }
            };
            QObject::connect(s, &QLocalSocket::readyRead, s, take);
            // A message cut short by its sender is dropped whole.
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            take();
        }
    });
}

} // namespace

HandOverResult forward_to_running_instance(const std::vector<std::filesystem::path>& files, const QString& server_name)
{
    const QString name = server_name.isEmpty() ? instance_socket() : server_name;
    const std::string encoded = encode_hand_over(files);
    const QByteArray message(encoded.data(), qsizetype(encoded.size()));
    const auto handed = [](Sent s) { return s == Sent::Taken ? HandOverResult::HandedOver : HandOverResult::NoAnswer; };
    if (const Sent s = send(name, message); s != Sent::NoServer)
        return handed(s);
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        // Either another instance has just started listening, or one died and left its name.
        if (const Sent s = send(name, message); s != Sent::NoServer) {
            delete server;
            return handed(s);
        }
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            delete server;
            return HandOverResult::Listening; // run on without the server rather than not at all
        }
    }
    serve(server);
    return HandOverResult::Listening;
}

} // namespace plat::qt
