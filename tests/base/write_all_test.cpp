#include "base/write_all.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

namespace polyfold {
namespace {

// Bytes that show any piece out of place or written twice.
std::string pattern(std::size_t size) {
    std::string b(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        b[i] = static_cast<char>(i * 7 + i / 251);
    }
    return b;
}

// A pipe of the smallest capacity, filled up, so that the next write to it
// waits for the reader (or, non-blocking, stores nothing).
struct FullPipe {
    int read_fd = -1;
    int write_fd = -1;
    std::string held;  // what filling it took, for the reader to find first

    FullPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        read_fd = fds[0];
        write_fd = fds[1];
        ::fcntl(write_fd, F_SETPIPE_SZ, 4096);
        const std::string filler = pattern(1024);
        for (;;) {
            const ssize_t n = ::write(write_fd, filler.data(), filler.size());
            if (n <= 0) {
                break;
            }
            held.append(filler, 0, static_cast<std::size_t>(n));
        }
        ::fcntl(read_fd, F_SETFL, 0);
    }
    ~FullPipe() {
        close_write();
        ::close(read_fd);
    }
    void set_blocking(bool blocking) const {
        ::fcntl(write_fd, F_SETFL, blocking ? 0 : O_NONBLOCK);
    }
    void close_write() {
        if (write_fd >= 0) {
            ::close(write_fd);
            write_fd = -1;
        }
    }
    // Everything the pipe holds until its writer is closed.
    std::string read_to_end() const {
        std::string got;
        char piece[1000];  // not a multiple of the writes, so that they end mid-piece
        for (;;) {
            const ssize_t n = ::read(read_fd, piece, sizeof piece);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return got;
            }
            got.append(piece, static_cast<std::size_t>(n));
        }
    }
};

// A handler for SIGUSR1 that does nothing and does not restart the call it
// interrupts, as the program's own handlers; the old one is back at the end.
struct InterruptingSignal {
    struct sigaction old {};
    InterruptingSignal() {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        action.sa_handler = [](int) {};
        sigaction(SIGUSR1, &action, &old);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &old, nullptr); }
};

std::atomic<int> interruptions{0};
void count_interruption() {
    ++interruptions;
}
struct GiveUp {};
void give_up() {
    ++interruptions;
    throw GiveUp{};
}

constexpr auto kPatience = std::chrono::seconds(10);

// Signals `writer` until a write of it has been interrupted (or patience
// runs out); then, when `drain` is set, reads the pipe to its end while
// still signalling, so that writes are cut short part way too.
std::thread interrupt_writes(pthread_t writer, const FullPipe& pipe, bool drain, std::string& got) {
    return std::thread([writer, &pipe, drain, &got] {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (interruptions == 0 && std::chrono::steady_clock::now() < until) {
            pthread_kill(writer, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!drain && interruptions != 0) {
            return;
        }
        std::atomic<bool> reading{true};
        std::thread more([&] {
            while (reading) {
                pthread_kill(writer, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        got = pipe.read_to_end();
        reading = false;
        more.join();
    });
}

// A write that a signal interrupts is made again, after the caller's hook,
// from where the last one stopped: the reader gets every byte once, in order.
TEST(WriteAll, InterruptedWritesGoOnFromWhereTheyStopped) {
    const InterruptingSignal signal;
    FullPipe pipe;
    pipe.set_blocking(true);
    interruptions = 0;
    const std::string payload = pattern(256 * 1024);  // many times what the pipe holds
    std::string got;
    std::thread reader = interrupt_writes(pthread_self(), pipe, true, got);
    const int result = write_all(pipe.write_fd, payload.data(), payload.size(), count_interruption);
    pipe.close_write();
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_GE(interruptions, 1);
    EXPECT_TRUE(got == pipe.held + payload)
        << got.size() << " bytes of " << pipe.held.size() << " + " << payload.size();
}

// The hook may end the write by throwing: a Ctrl-C ends a write that waits
// for a reader.
TEST(WriteAll, TheHookOfAnInterruptedWriteMayGiveItUp) {
    const InterruptingSignal signal;
    FullPipe pipe;
    pipe.set_blocking(true);
    interruptions = 0;
    const std::string payload = pattern(64 * 1024);
    std::string got;
    std::thread signaller = interrupt_writes(pthread_self(), pipe, false, got);
    EXPECT_THROW(write_all(pipe.write_fd, payload.data(), payload.size(), give_up), GiveUp);
    signaller.join();
    EXPECT_EQ(interruptions, 1);
}

// A failed write comes back as its error number, also after part of the
// bytes went out; what was stored stays stored.
TEST(WriteAll, AFailedWriteIsItsErrorNumber) {
    const std::string payload = pattern(16 * 1024);

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0) << std::strerror(errno);
    EXPECT_EQ(write_all(full, payload.data(), payload.size()), ENOSPC);
    ::close(full);

    EXPECT_EQ(write_all(-1, payload.data(), payload.size()), EBADF);

    // A pipe with room for a part (the page its reader has emptied): the
    // first write stores that part, the next one finds the pipe full.
    FullPipe pipe;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::string room(page, '\0');
    ASSERT_EQ(::read(pipe.read_fd, room.data(), page), static_cast<ssize_t>(page));
    EXPECT_EQ(write_all(pipe.write_fd, payload.data(), payload.size()), EAGAIN);
    pipe.close_write();
    EXPECT_EQ(pipe.read_to_end(), pipe.held.substr(page) + payload.substr(0, page));

    // Nothing to write is no write at all, even to no descriptor.
    EXPECT_EQ(write_all(-1, payload.data(), 0), 0);
}

}  // namespace
}  // namespace polyfold
