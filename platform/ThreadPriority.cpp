#include "platform/ThreadPriority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// On Linux the niceness of a thread is set through its own id.
id_t ThreadId()
{
    return id_t(syscall(SYS_gettid));
}
}  // namespace

int ThreadPriority::CurrentNiceness()
{
    errno = 0;
    return getpriority(PRIO_PROCESS, ThreadId());
}

int ThreadPriority::RaiseCurrent(int steps)
{
    const int normal = CurrentNiceness();
    // Without the right to any of them, every attempt is refused; with a
    // limit (RLIMIT_NICE), the largest allowed raise is taken.
    for (int gain = steps; gain > 0; --gain) {
        if (setpriority(PRIO_PROCESS, ThreadId(), normal - gain) == 0)
            return gain;
    }
    return 0;
}
