// TcpForwarder: a proxy on a local port in front of a server on 127.0.0.1,
// which can stop forwarding without closing anything, as a network does when
// a cable is pulled after the connection was made.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
// The server tests that use it skip on Windows: a stand-in with its interface.
class TcpForwarder
{
public:
    explicit TcpForwarder(int) {}
    int port() const { return 0; }
    void freeze() {}
};
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class TcpForwarder
{
public:
    // Listens on 127.0.0.1 at a port the system picks.
    explicit TcpForwarder(int targetPort) : m_target(targetPort)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = address(0);
        socklen_t size = sizeof a;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            listen(m_listen, 16) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        m_port = ntohs(a.sin_port);
        if (pipe(m_wake) != 0)
            return;
        m_thread = std::thread([this] { run(); });
    }
    ~TcpForwarder()
    {
        m_stop = true;
        wake();
        if (m_thread.joinable())
            m_thread.join();
        for (const auto &[client, server] : m_pairs) {
            close(client);
            close(server);
        }
        for (int fd : {m_listen, m_wake[0], m_wake[1]})
            if (fd >= 0)
                close(fd);
    }
    TcpForwarder(const TcpForwarder &) = delete;
    TcpForwarder &operator=(const TcpForwarder &) = delete;

    int port() const { return m_port; }
    // From now on nothing passes and nothing is closed; new connections are
    // taken by the system and never answered.
    void freeze()
    {
        m_frozen = true;
        wake();
    }

private:
    static sockaddr_in address(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    void wake()
    {
        const char byte = 0;
        if (m_wake[1] >= 0)
            (void)!write(m_wake[1], &byte, 1);
    }
    // Moves what is there from one side to the other; false when a side closed.
    static bool pass(int from, int to)
    {
        char buffer[65536];
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, size_t(n - done));
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }
    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}};
            if (!m_frozen) {
                fds.push_back({m_listen, POLLIN, 0});
                for (const auto &[client, server] : m_pairs) {
                    fds.push_back({client, POLLIN, 0});
                    fds.push_back({server, POLLIN, 0});
                }
            }
            if (poll(fds.data(), nfds_t(fds.size()), -1) < 0)
                continue;
            if (fds[0].revents) {
                char drain[64];
                (void)!read(m_wake[0], drain, sizeof drain);
                continue;
            }
            if (fds[1].revents & POLLIN) {
                const int client = accept(m_listen, nullptr, nullptr);
                const int server = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a = address(m_target);
                if (client >= 0 && server >= 0 &&
                    ::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
                    m_pairs.emplace_back(client, server);
                } else {
                    close(client);
                    close(server);
                }
                continue;
            }
            for (size_t i = 0; i < m_pairs.size(); ++i) {
                const auto [client, server] = m_pairs[i];
                const bool fromClient = fds[2 + 2 * i].revents != 0;
                const bool fromServer = fds[3 + 2 * i].revents != 0;
                if ((fromClient && !pass(client, server)) ||
                    (fromServer && !pass(server, client))) {
                    close(client);
                    close(server);
                    m_pairs.erase(m_pairs.begin() + std::ptrdiff_t(i));
                    break;
                }
            }
        }
    }

    int m_target;
    int m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_frozen{false};
    std::vector<std::pair<int, int>> m_pairs;
    std::thread m_thread;
};
#endif
