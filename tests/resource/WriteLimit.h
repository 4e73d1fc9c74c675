#pragma once
// Test helper: limits the size of files the process may write while it lives, so a
// write runs short the way it does on a full disk (the signal that would end the
// process is ignored meanwhile).

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace Orvane::Test {

class WriteLimit {
public:
    explicit WriteLimit(rlim_t bytes)
    {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_previous), 0);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~WriteLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace Orvane::Test
