#pragma once

#include <csignal>
#include <sys/resource.h>

namespace OVTest {

// Writes beyond this size fail, as on a full disk; the limit is the process's own.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mSaved);
        rlimit limit = mSaved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit mSaved{};
};

} // namespace OVTest
