#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace kadrix {

// An HTTP server for tests on 127.0.0.1, on a port of its own: it reads each
// request's head and then answers with fixed bytes, keeps silent until it is
// destroyed, or sends the bytes followed by digits without end.
class TinyHttpServer {
public:
    enum class Mode { Answer, Silent, Endless };

    explicit TinyHttpServer(std::string response, Mode mode = Mode::Answer)
        : response_(std::move(response)), mode_(mode) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (::pipe(stop_) != 0) throw std::runtime_error("no pipe");
        thread_ = std::thread([this] { serve(); });
    }
    ~TinyHttpServer() {
        [[maybe_unused]] const ssize_t woken = ::write(stop_[1], "x", 1);
        thread_.join();
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    TinyHttpServer(const TinyHttpServer&) = delete;
    TinyHttpServer& operator=(const TinyHttpServer&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // The head of the last request received.
    std::string request() const {
        const std::lock_guard lock(mutex_);
        return request_;
    }

    // A port on which nothing listens: connecting to it is refused.
    static int ClosedPort() {
        TinyHttpServer probe("");
        return probe.port();
    }

private:
    // Waits until fd is ready (events) or the server is stopped; false when stopped.
    bool wait(int fd, short events) const {
        pollfd fds[2] = {{fd, events, 0}, {stop_[0], POLLIN, 0}};
        ::poll(fds, 2, -1);
        return (fds[1].revents & POLLIN) == 0;
    }

    bool sendAll(int connection, const std::string& bytes) const {
        std::size_t sent = 0;
        while (sent < bytes.size() && wait(connection, POLLOUT)) {
            const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += std::size_t(n);
        }
        return sent == bytes.size();
    }

    void serve() {
        while (wait(listener_, POLLIN)) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos && wait(connection, POLLIN)) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, std::size_t(n));
            }
            {
                const std::lock_guard lock(mutex_);
                request_ = head;
            }
            if (mode_ == Mode::Silent) {
                wait(connection, 0);  // until destroyed
            } else {
                const std::string more(4096, '7');
                bool open = sendAll(connection, response_);
                while (open && mode_ == Mode::Endless) open = sendAll(connection, more);
            }
            ::close(connection);
        }
    }

    std::string response_;
    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    int stop_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::string request_;
    std::thread thread_;
};

}  // namespace kadrix
