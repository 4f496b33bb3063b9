// A bare HTTP/1.1 server on loopback whose answers can be cut off part-way (after half the
// body, after the headers, inside the headers, with a reset), or sent whole.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace cuttest {

// How a served answer ends.
enum class Cut {
    None,           // the whole answer, with its length
    HalfBody,       // the length announced, half the body sent, then the connection closed
    HeadersOnly,    // the length announced, no body at all
    InsideHeaders,  // closed in the middle of the header block
    HalfChunk,      // chunked: half the body as one chunk, never the last chunk
    ResetHalfBody,  // half the body, then a reset instead of an orderly close
    UnsizedHalf,    // no length, no chunks: the body ends where the connection closes
};

// A bare HTTP/1.1 server on loopback, one connection at a time, that answers each path as set
// up and cuts the answer where told. It stops by itself when destroyed.
class CuttingServer {
public:
    CuttingServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~CuttingServer() {
        stopping_ = true;
        thread_.join();
        ::close(fd_);
    }
    CuttingServer(const CuttingServer&) = delete;
    CuttingServer& operator=(const CuttingServer&) = delete;

    void serve(const std::string& path, const std::string& body, Cut cut) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[path] = Answer{body, cut};
    }
    std::string url(const std::string& path) const { return origin() + path; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    struct Answer {
        std::string body;
        Cut cut = Cut::None;
    };

    void loop() {
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            answer(c);
        }
    }

    static void sendAll(int c, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(c, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += std::size_t(n);
        }
    }

    void answer(int c) {
        timeval timeout{2, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string request;
        char buf[1024];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, std::size_t(n));
        }
        const std::string::size_type sp1 = request.find(' ');
        const std::string::size_type sp2 = request.find(' ', sp1 + 1);
        const std::string path = sp1 == std::string::npos || sp2 == std::string::npos
                                     ? std::string()
                                     : request.substr(sp1 + 1, sp2 - sp1 - 1);
        Answer a;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = answers_.find(path);
            if (it != answers_.end()) {
                a = it->second;
                found = true;
            }
        }
        if (!found) {
            sendAll(c, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            ::close(c);
            return;
        }
        const std::string sized = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                  "Connection: close\r\nContent-Length: " +
                                  std::to_string(a.body.size()) + "\r\n\r\n";
        const std::string half = a.body.substr(0, a.body.size() / 2);
        switch (a.cut) {
            case Cut::None: sendAll(c, sized + a.body); break;
            case Cut::HalfBody: sendAll(c, sized + half); break;
            case Cut::HeadersOnly: sendAll(c, sized); break;
            case Cut::InsideHeaders: sendAll(c, sized.substr(0, sized.size() / 2)); break;
            case Cut::HalfChunk: {
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", half.size());
                sendAll(c, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                               std::string(size) + half + "\r\n");
                break;
            }
            case Cut::ResetHalfBody: {
                sendAll(c, sized + half);
                linger hard{1, 0};
                ::setsockopt(c, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                break;
            }
            case Cut::UnsizedHalf:
                sendAll(c, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + half);
                break;
        }
        ::close(c);
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
};

}  // namespace cuttest
