/*
 * The constructor binds and listens before it starts the thread, so clients can connect as soon as
 * IsListening() is true. The thread takes a connection, reads to the end of the headers, sends
 * what the responder returns and closes. It waits in short slices, so the destructor can end it
 * even while a client stays silent.
 */
#pragma once

// A small HTTP server of a test's own on 127.0.0.1: each request's path picks
// a canned answer. It serves one connection at a time until it is destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

class LocalHttpServer {
public:
    /// The raw answer for a request's path (status line, headers and body);
    /// empty: keep the connection open and answer nothing.
    using Responder = std::function<std::string(const std::string& path)>;

    /// On the port given, or on one the system picks (0).
    explicit LocalHttpServer(Responder responder, int port = 0) : mResponder(std::move(responder)) {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        const int reuse = 1;
        ::setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        mListening = ::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(mListener, 8) == 0;
        // With port 0 the system chooses while binding, so the real port is read back for Url().
        socklen_t size = sizeof address;
        ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size);
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        // The thread polls the listener until it ends, so the join must come before the close.
        mStop = true;
        mThread.join();
        ::close(mListener);
    }
    bool IsListening() const { return mListening; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }

    // Extra headers must each end in \r\n, as the blank line follows them directly.
    static std::string Answer(int status, const std::string& body, const std::string& headers = {}) {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

private:
    // True also when the peer has hung up, where the next read returns 0; false only once mStop is
    // set.
    bool Wait(int fd) {
        pollfd entry{fd, POLLIN, 0};
        while (!mStop)
            if (::poll(&entry, 1, 50) > 0) return true;
        return false;
    }
    void Serve() {
        while (Wait(mListener)) {
            const int connection = ::accept(mListener, nullptr, nullptr);
            if (connection < 0) continue;
            std::string request;
            char buffer[4096];
            // Headers may arrive in pieces; a request's body is not waited for.
            while (request.find("\r\n\r\n") == std::string::npos && Wait(connection)) {
                const ssize_t got = ::read(connection, buffer, sizeof buffer);
                if (got <= 0) break;
                request.append(buffer, size_t(got));
            }
            const size_t start = request.find(' ') + 1;
            // For "GET /a HTTP/1.1" start is 4 and the next space is at 6, giving "/a". The
            // responder runs on the server's thread.
            const std::string answer = mResponder(request.substr(start, request.find(' ', start) - start));
            if (answer.empty()) {
                // Silent until the client gives up.
                while (Wait(connection) && ::read(connection, buffer, sizeof buffer) > 0) {
                }
            } else {
                for (size_t sent = 0; sent < answer.size();) {
                    // One send may take only part of the answer. MSG_NOSIGNAL makes a client's
                    // early close an error, not a SIGPIPE that could end the test process.
                    const ssize_t put = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                    if (put <= 0) break;
                    sent += size_t(put);
                }
            }
            ::close(connection);
        }
    }

    Responder mResponder;
    int mListener{-1};
    int mPort{0};
    bool mListening{false};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};
