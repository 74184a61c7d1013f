#pragma once

// The disk fault shim (tests/diskfaults/faultshim.c, loaded with LD_PRELOAD) as a test
// in the same process drives it: from arm() on, every write, flush, sync, rename,
// removal, creation and close under one directory is counted, and the chosen one fails.
// A test that only needs writes to stop at a size, and runs under the sanitizers as
// well, takes DiskFullAfter (DiskFull.h) instead.

#include <QFile>
#include <QString>
#include <QTest>

#include <dlfcn.h>

namespace orvane::testing {

class FaultShim
{
public:
    // ok() is false when the shim is not preloaded.
    FaultShim()
        : m_set(reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "orvane_fault_set")))
        , m_count(reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "orvane_fault_count")))
    {
    }

    bool ok() const { return m_set && m_count; }
    // Counts afresh under dir; call number failAt fails (counting from 1), 0 fails none.
    void arm(const QString &dir, long failAt) const { m_set(QFile::encodeName(dir).constData(), failAt); }
    // Stops counting; the count of the round stays for count().
    void disarm() const { m_set("", 0); }
    long count() const { return m_count(); }

    // The rows of a test that fails each call of a round in turn, "failAt" from 1 to calls,
    // calls as count() gave them after a round without a fault.
    static void addEveryCallRows(long calls)
    {
        QTest::addColumn<long>("failAt");
        for (long i = 1; i <= calls; ++i)
            QTest::addRow("call %ld", i) << i;
    }

private:
    using Set = void (*)(const char *, long);
    using Count = long (*)();
    Set m_set;
    Count m_count;
};

} // namespace orvane::testing
