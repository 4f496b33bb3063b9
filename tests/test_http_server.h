// A real HTTP server on loopback for the HTTP and promotion panel tests, with the faults a
// network can show: a status error, a stall, an endless body, redirects to other schemes.
#pragma once
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LoopbackServer {
public:
    /// Longest a stalled answer waits for the test to let it go.
    static constexpr std::chrono::seconds kStallCap{10};

    LoopbackServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait_for(lock, kStallCap, [this] { return stopping_.load(); });
            res.set_content("late", "text/plain");
        });
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t, httplib::DataSink& sink) {
                                                 static const std::string block(4096, 'x');
                                                 if (stopping_) return false;
                                                 return sink.write(block.data(), block.size());
                                             });
        });
        server_.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        server_.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"));
        });
        // Everything else: what `serve` set up, else 404.
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = files_.find(req.path);
            if (it == files_.end()) {
                res.status = 404;
                return;
            }
            ++hits_[req.path];
            res.set_content(it->second.body, it->second.type.c_str());
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the accept loop runs would be lost and the join would hang.
        while (!server_.is_running()) std::this_thread::yield();
    }

    ~LoopbackServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    /// Serves `body` at `path` (replacing what was there).
    void serve(const std::string& path, const std::string& body,
               const std::string& type = "text/plain") {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[path] = File{body, type};
    }
    /// How often a path set up with `serve` was fetched.
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        return hits_[path];
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return origin() + path; }
    int port() const { return port_; }

    /// A loopback port that nothing listens on (connections are refused).
    static int closedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::atomic<bool> stopping_{false};
    struct File {
        std::string body, type;
    };
    std::map<std::string, File> files_;
    std::map<std::string, int> hits_;
};
