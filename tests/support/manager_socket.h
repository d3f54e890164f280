#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>

// A datagram socket standing for the service manager, bound at a path in a folder of its own
// or in the abstract namespace ("@name"), as NOTIFY_SOCKET names either. Like the manager it
// learns each sender's pid from the kernel.
class ManagerSocket {
public:
    enum class Address { Path, Abstract };

    struct Message {
        QString text;
        pid_t sender = 0;
    };

    explicit ManagerSocket(Address kind = Address::Path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socklen_t length = 0;
        if (kind == Address::Abstract) {
            name_ = "@soundboard-notify-test-" + QByteArray::number(::getpid());
            // The abstract name is the bytes after a leading zero byte, without a terminator.
            std::memcpy(address.sun_path + 1, name_.constData() + 1,
                        static_cast<std::size_t>(name_.size() - 1));
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name_.size());
        } else {
            name_ = QFile::encodeName(folder_.filePath(QStringLiteral("notify")));
            std::memcpy(
                address.sun_path, name_.constData(),
                std::min(sizeof address.sun_path - 1, static_cast<std::size_t>(name_.size())));
            length = sizeof address;
        }
        const int on = 1;
        bound_ = fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0 &&
                 ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    }
    ~ManagerSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    ManagerSocket(const ManagerSocket&) = delete;
    ManagerSocket& operator=(const ManagerSocket&) = delete;

    bool bound() const { return bound_; }
    // What NOTIFY_SOCKET holds to reach this socket.
    QByteArray name() const { return name_; }

    // The next datagram, waiting up to `ms` for it; nothing when none came in that time.
    std::optional<Message> next(int ms) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const int left = ms - static_cast<int>(waited.elapsed());
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, std::max(0, left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return std::nullopt;
            return receive();
        }
    }
    // Every datagram already there, oldest first.
    QList<Message> drain() {
        QList<Message> all;
        while (const auto m = next(0)) all << *m;
        return all;
    }
    // The texts of every datagram already there; sd_notify sends before it returns, so nothing
    // of an in-process sender is in flight when the test reads.
    QStringList take() {
        QStringList texts;
        for (const Message& m : drain()) texts << m.text;
        return texts;
    }

private:
    std::optional<Message> receive() {
        char buffer[4096];
        iovec data{buffer, sizeof buffer};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr header{};
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t size = ::recvmsg(fd_, &header, MSG_DONTWAIT);
        if (size < 0) return std::nullopt;
        Message m{QString::fromUtf8(buffer, static_cast<qsizetype>(size)).trimmed(), 0};
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred credentials{};
                std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
                m.sender = credentials.pid;
            }
        }
        return m;
    }

    QTemporaryDir folder_;
    QByteArray name_;
    int fd_ = -1;
    bool bound_ = false;
};
