#pragma once

#include <csignal>
#include <sys/resource.h>

// While alive, no file of this process may grow beyond `bytes`: a write past it fails with
// EFBIG, as on a disk that has run out of space. SIGXFSZ, which would end the process, is
// ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit low = m_saved;
        low.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &low) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool ok() const { return m_ok; }

private:
    rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_ok = false;
};
