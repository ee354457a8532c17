// An update server to test the online update against: it answers update queries on UDP,
// offers a version, serves one file on TCP and reports what its clients tell it. Faults
// are switches: a cut download, a wrong announced size, a wrong check value, an answer
// naming the asking machine.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/fd_util.h"
#include "update/update_protocol.h"

namespace qrt::sim {

struct UpdateServerOptions {
    std::uint16_t port = update::kDefaultPort;  // 0: any free port, the same for UDP and TCP
    std::uint32_t offered_version = 0;           // major * 65536 + minor
    std::optional<std::uint64_t> cut_after;      // close the download after this many file bytes
    std::optional<std::uint64_t> announced_size; // announce this size instead of the file's
    bool bad_check_value = false;                // every frame sent carries a wrong check value
    bool echo_machine = false;                   // answers carry the asking machine's identifier
    std::uint64_t rate = 0;                      // bytes per second a download is sent at; 0: at once
};

class UpdateServer {
public:
    // file: the bytes served (a signed program, as 'qrt812 update sign' writes it).
    UpdateServer(UpdateServerOptions options, update::Bytes file);
    ~UpdateServer() { stop(); }
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // Where each event goes as one line (queries, downloads, completion reports); called
    // on the server's thread. Set before start.
    void set_log(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    // Listens on 127.0.0.1, UDP and TCP.
    bool start(std::string* error);
    void stop();
    std::uint16_t port() const { return port_; }

    int queries() const { return queries_.load(); }
    int downloads() const { return downloads_.load(); }  // file transfers begun
    std::vector<update::CompletionReport> reports() const;

private:
    struct Session {
        UniqueFd fd;
        update::Bytes in;
        update::Bytes out;
        std::size_t sent = 0;
        bool sending = false;
        bool cut = false;
        std::uint64_t file_bytes = 0;  // file bytes queued in out
        std::chrono::steady_clock::time_point started;
    };

    void serve();
    void answer_query();
    void accept_session();
    void read_session();
    void write_session();
    // With a rate: how many more bytes may go now, and how long to wait when none may.
    std::size_t sendable_now(int& wait_ms) const;
    void end_session(const std::string& why);
    update::Bytes sent_frame(update::Bytes frame) const;
    void log(const std::string& line);

    UpdateServerOptions options_;
    update::Bytes file_;
    std::function<void(const std::string&)> log_;
    UniqueFd udp_;
    UniqueFd listener_;
    WakePipe wake_;
    std::uint16_t port_ = 0;
    Session session_;  // the server thread's alone
    std::atomic<bool> running_{false};
    std::atomic<int> queries_{0};
    std::atomic<int> downloads_{0};
    mutable std::mutex reports_mutex_;
    std::vector<update::CompletionReport> reports_;
    std::thread thread_;
    std::uint64_t next_token_ = 0;  // tokens are numbered from a random start
};

}  // namespace qrt::sim
