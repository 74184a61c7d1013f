#pragma once

// A disk that fills up while it lives: no file of this process may grow beyond the
// given size, and a write past it fails with EFBIG instead of ending the process.
// It needs no preloaded library, so it runs under the sanitizers too; a test that needs
// one chosen call of any kind (a rename, a sync, a close) to fail takes FaultShim.h.

#include <csignal>
#include <sys/resource.h>

namespace orvane::testing {

class DiskFullAfter
{
public:
    explicit DiskFullAfter(rlim_t bytes)
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~DiskFullAfter()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    DiskFullAfter(const DiskFullAfter &) = delete;
    DiskFullAfter &operator=(const DiskFullAfter &) = delete;

    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_ok = false;
};

} // namespace orvane::testing
