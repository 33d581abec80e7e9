// One running instance per user session and display. A second start of the program on the same
// display hands its files (or a reopen) to the first over a local socket, waits for the first to
// say it took them, and exits: the Linux stand-in for the Mac's open-documents and reopen events
// sent to a running application. A start on another display, or in another login session, must
// not hand its files to a window the user cannot see there: it runs as an instance of its own.
//
// The socket's rules (its folder, its peers, its bounds, its lock, its end) are in
// instance_socket.h; here the Qt event loop watches the server's descriptors, the quit stops it,
// and the display names the socket.
#include "platform/qt/qt_view.h"

#include "platform/qt/hand_over.h"
#include "platform/qt/instance_socket.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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
// why, when there is no such folder. The environment's values are taken as they are: a relative
// temporary folder is no folder, whatever the working folder.
SocketPlace instance_socket()
{
    const uid_t uid = ::geteuid();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* temp = std::getenv("TMPDIR");
    const QString name = QStringLiteral("aerolune-%1-%2").arg(uid).arg(file_name_part(display_name()));
    return socket_place(runtime ? runtime : "", temp ? temp : "", uid, QFile::encodeName(name).toStdString());
}

// How long a second start waits for the running instance to take a message. An instance that
// runs takes it at once, even with a dialog open (the socket is served in any Qt event loop).
// And how long it waits for one that has begun to quit to end: a quit takes well under a second,
// even on a busy machine.
constexpr StartWaits kWaits{std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)};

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

QString listener_name(const std::filesystem::path& socket)
{
    return QStringLiteral("aerolune-instance:") + QFile::decodeName(QByteArray::fromStdString(socket.native()));
}

// The running instance's server in the Qt event loop: a notifier on the listener while it accepts,
// one on each open connection, and a timer for the next deadline. The server decides; this only
// follows its state after each step. It holds the instance's lock until the process ends, through
// the quit, when it stops serving.
class InstanceListener final : public QObject {
public:
    InstanceListener(std::unique_ptr<HandOverServer> server, InstanceLock lock, QObject* parent)
        : QObject(parent), socket_(server->socket()), lock_(std::move(lock))
    {
        all().push_back(this);
        setObjectName(listener_name(socket_));
        wake_.setSingleShot(true);
        wake_.setTimerType(Qt::PreciseTimer);
        connect(&wake_, &QTimer::timeout, this, [this] { step(&HandOverServer::drop_overdue); });
        serve(std::move(server));
    }
    ~InstanceListener() override
    {
        stop_serving();
        std::erase(all(), this);
    }
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Those of this process: one, but for tests that start several.
    static std::vector<InstanceListener*>& all()
    {
        static std::vector<InstanceListener*> listeners;
        return listeners;
    }

    // The quit has begun: a file handed over now would open in a copy about to end, and a start
    // finding nobody listening waits for this process to end, then runs as the one instance on the
    // settings it wrote. The socket goes; the lock stays.
    void stop_serving()
    {
        // The notifiers go before the server closes what they watch.
        delete listener_;
        listener_ = nullptr;
        for (const auto& [id, n] : readers_)
            delete n;
        readers_.clear();
        wake_.stop();
        server_.reset();
    }

    // The quit was called off: serving again, at the socket this instance still holds the lock of.
    void serve_again()
    {
        if (server_)
            return;
        if (remove_stale_socket(socket_))
            if (auto server = HandOverServer::listen_at(socket_, ::geteuid(), deliver))
                return serve(std::move(server));
        std::fprintf(stderr, "aerolune: running on its own, without the one-instance guard: cannot listen again at %s: %s\n",
                     socket_.c_str(), std::strerror(errno));
    }

private:
    void serve(std::unique_ptr<HandOverServer> server)
    {
        server_ = std::move(server);
        listener_ = new QSocketNotifier(server_->listener(), QSocketNotifier::Read, this);
        connect(listener_, &QSocketNotifier::activated, this, [this] { step(&HandOverServer::accept_pending); });
        follow();
    }

    void step(void (HandOverServer::*what)(SteadyTime))
    {
        if (!server_)
            return;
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
                if (!server_)
                    return;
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

    std::filesystem::path socket_;
    InstanceLock lock_;
    std::unique_ptr<HandOverServer> server_;
    QSocketNotifier* listener_ = nullptr;
    std::map<uint64_t, QSocketNotifier*> readers_;
    QTimer wake_;
};

HandOver unguarded(std::string why) { return {HandOverResult::Unguarded, std::move(why)}; }

} // namespace

HandOver forward_to_running_instance(const std::vector<std::filesystem::path>& files,
                                     const std::filesystem::path& socket_for_tests)
{
    const SocketPlace place = socket_for_tests.empty() ? instance_socket() : SocketPlace{socket_for_tests, {}};
    if (place.socket.empty())
        return unguarded(place.refused);
    Start start = start_at(place.socket, hand_over_messages(files), ::geteuid(), deliver, kWaits);
    switch (start.as) {
    case Start::As::HandedOver: return {HandOverResult::HandedOver, {}};
    case Start::As::NoAnswer: return {HandOverResult::NoAnswer, {}};
    case Start::As::Alone: return unguarded(std::move(start.why));
    case Start::As::Instance: break;
    }
    new InstanceListener(std::move(start.server), std::move(start.lock), QCoreApplication::instance());
    return {HandOverResult::Listening, {}};
}

void stop_taking_hand_overs()
{
    for (InstanceListener* l : InstanceListener::all())
        l->stop_serving();
}

void take_hand_overs_again()
{
    for (InstanceListener* l : InstanceListener::all())
        l->serve_again();
}

void end_instance(const std::filesystem::path& socket)
{
    if (QCoreApplication* core = QCoreApplication::instance())
        delete core->findChild<QObject*>(listener_name(socket), Qt::FindDirectChildrenOnly);
}

} // namespace plat::qt
