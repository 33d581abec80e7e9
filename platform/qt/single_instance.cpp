// One running instance per user session and display. A second start of the program on the same
// display hands its files (or a reopen) to the first over a local socket, waits for the first to
// say it took them, and exits: the Linux stand-in for the Mac's open-documents and reopen events
// sent to a running application. A start on another display, or in another login session, must
// not hand its files to a window the user cannot see there: it runs as an instance of its own.
//
// The socket's rules (its folder, its peers, its bounds, its end) are in instance_socket.h; here
// the Qt event loop watches the server's descriptors, and the display names the socket.
#include "platform/qt/qt_view.h"

#include "platform/qt/hand_over.h"
#include "platform/qt/instance_socket.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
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


// The socket of the user's session and display, in a folder only the user may write; none, and
// why, when there is no such folder.
std::filesystem::path instance_socket(std::string& refused)
{
    const uid_t uid = ::geteuid();
    const SocketFolder place = socket_folder(QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR")).toStdString(),
                                             QFile::encodeName(QDir::tempPath()).toStdString(), uid);
    refused = place.refused;
    if (place.folder.empty())
        return {};
    const QString name = QStringLiteral("aerolune-%1-%2").arg(uid).arg(file_name_part(display_name()));
    return place.folder / QFile::encodeName(name).toStdString();
}

// How long a second start waits for the running instance to take a message. An instance that
// runs takes it at once, even with a dialog open (the socket is served in any Qt event loop).
constexpr std::chrono::milliseconds kAnswerWait{2000};
// How long a start waits for another one to finish its look at the socket: that one waits
// kAnswerWait at most for an instance that does not answer, and a busy machine adds to it.
constexpr std::chrono::milliseconds kStartLockWait{5000};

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

// Each message with a wait of its own; the later ones only once the instance took the first.
Handed send(const std::filesystem::path& socket, const std::vector<std::string>& messages)
{
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const Handed h = hand_over_to(socket, messages[i], ::geteuid(), std::chrono::steady_clock::now() + kAnswerWait);
        if (h != Handed::Taken)
            return i == 0 ? h : Handed::NoAnswer;
    }
    return Handed::Taken;
}

QString listener_name(const std::filesystem::path& socket)
{
    return QStringLiteral("aerolune-instance:") + QFile::decodeName(QByteArray::fromStdString(socket.native()));
}

// The running instance's server in the Qt event loop: a notifier on the listener while it accepts,
// one on each open connection, and a timer for the next deadline. The server decides; this only
// follows its state after each step.
class InstanceListener final : public QObject {
public:
    InstanceListener(std::unique_ptr<HandOverServer> server, QObject* parent)
        : QObject(parent), server_(std::move(server)),
          listener_(new QSocketNotifier(server_->listener(), QSocketNotifier::Read, this))
    {
        setObjectName(listener_name(server_->socket()));
        connect(listener_, &QSocketNotifier::activated, this, [this] { step(&HandOverServer::accept_pending); });
        wake_.setSingleShot(true);
        wake_.setTimerType(Qt::PreciseTimer);
        connect(&wake_, &QTimer::timeout, this, [this] { step(&HandOverServer::drop_overdue); });
        follow();
    }
    ~InstanceListener() override
    {
        // The notifiers go before the server closes what they watch.
        delete listener_;
        for (const auto& [id, n] : readers_)
            delete n;
    }
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

private:
    void step(void (HandOverServer::*what)(SteadyTime))
    {
        (server_.get()->*what)(std::chrono::steady_clock::now());
        follow();
    }

    void follow()
    {
        const SteadyTime now = std::chrono::steady_clock::now();
        listener_->setEnabled(server_->accepting(now));
        const auto open = server_->connections();
        // A connection that ended loses its notifier before any new one gets its own: its
        // descriptor's number may already be a new connection's.
        for (auto it = readers_.begin(); it != readers_.end();) {
            if (std::any_of(open.begin(), open.end(), [&](const auto& c) { return c.id == it->first; })) {
                ++it;
                continue;
            }
            it->second->setEnabled(false);
            it->second->deleteLater(); // it may be the one whose signal runs now
            it = readers_.erase(it);
        }
        for (const auto& c : open) {
            if (readers_.count(c.id))
                continue;
            auto* n = new QSocketNotifier(c.fd, QSocketNotifier::Read, this);
            connect(n, &QSocketNotifier::activated, this, [this, id = c.id] {
                server_->read(id, std::chrono::steady_clock::now());
                follow();
            });
            readers_[c.id] = n;
        }
        if (const auto next = server_->next_wake()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
            wake_.start(int(std::clamp<long long>(wait, 0, 60000)));
        } else {
            wake_.stop();
        }
    }

    std::unique_ptr<HandOverServer> server_;
    QSocketNotifier* listener_;
    std::map<uint64_t, QSocketNotifier*> readers_;
    QTimer wake_;
};

HandOver listening(std::unique_ptr<HandOverServer> server)
{
    new InstanceListener(std::move(server), QCoreApplication::instance());
    return {HandOverResult::Listening, {}};
}

HandOver unguarded(std::string why) { return {HandOverResult::Unguarded, std::move(why)}; }

} // namespace

HandOver forward_to_running_instance(const std::vector<std::filesystem::path>& files,
                                     const std::filesystem::path& socket_for_tests)
{
    std::string refused;
    const std::filesystem::path socket = socket_for_tests.empty() ? instance_socket(refused) : socket_for_tests;
    if (socket.empty())
        return unguarded(refused);
    const std::vector<std::string> messages = hand_over_messages(files);
    // Released as this returns: by then this start listens, or has handed over, or plays on its own.
    const StartLock one_start_at_a_time(socket, kStartLockWait);
    const auto handed = [&](Handed h) -> HandOver {
        if (h == Handed::Taken)
            return {HandOverResult::HandedOver, {}};
        if (h == Handed::Foreign) // told nothing; this start plays on its own
            return unguarded(socket.string() + " is served by another user");
        return {HandOverResult::NoAnswer, {}};
    };
    const auto cannot_listen = [&] {
        return unguarded("cannot listen at " + socket.string() + ": " + std::strerror(errno));
    };
    const auto on_message = [](std::vector<std::filesystem::path> taken) { deliver(taken); };

    if (const Handed h = send(socket, messages); h != Handed::NoServer)
        return handed(h);
    if (auto server = HandOverServer::listen_at(socket, ::geteuid(), on_message))
        return listening(std::move(server));
    if (errno != EADDRINUSE)
        return cannot_listen();
    // Either another instance has just started listening, or one died and left its socket.
    if (const Handed h = send(socket, messages); h != Handed::NoServer)
        return handed(h);
    if (!remove_stale_socket(socket))
        return cannot_listen();
    if (auto server = HandOverServer::listen_at(socket, ::geteuid(), on_message))
        return listening(std::move(server));
    return cannot_listen();
}

void stop_listening(const std::filesystem::path& socket)
{
    if (QCoreApplication* core = QCoreApplication::instance())
        delete core->findChild<QObject*>(listener_name(socket), Qt::FindDirectChildrenOnly);
}

} // namespace plat::qt
