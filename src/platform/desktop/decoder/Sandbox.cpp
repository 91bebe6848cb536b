#include "platform/desktop/decoder/Sandbox.h"

#include <seccomp.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <initializer_list>

namespace platform::decoder {

namespace {

// Decoding takes a fraction of a sound's length; an hour of MPEG Layer III
// decodes in well under this.
constexpr rlim_t kCpuSeconds = 120;
// libsndfile and its codecs map about 30 MiB; their buffers are small.
constexpr rlim_t kAddressSpace = 256u << 20;

bool limit(int resource, rlim_t value)
{
    const rlimit limits{value, value};
    return setrlimit(resource, &limits) == 0;
}

bool limitResources()
{
    return limit(RLIMIT_AS, kAddressSpace) && limit(RLIMIT_CPU, kCpuSeconds) && limit(RLIMIT_FSIZE, 0)
        && limit(RLIMIT_CORE, 0) && limit(RLIMIT_NPROC, 0);
}

bool allowCalls(scmp_filter_ctx filter)
{
    for (const int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(lseek),
             SCMP_SYS(fstat), SCMP_SYS(close), SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap),
             SCMP_SYS(madvise), SCMP_SYS(futex), SCMP_SYS(clock_gettime), SCMP_SYS(rt_sigreturn),
             SCMP_SYS(exit), SCMP_SYS(exit_group)})
        if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) != 0)
            return false;
    // Its own output only.
    for (const int out : {1, 2})
        for (const int call : {SCMP_SYS(write), SCMP_SYS(writev)})
            if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A0(SCMP_CMP_EQ, unsigned(out))) != 0)
                return false;
    // fstat(), which glibc asks as newfstatat of an empty path.
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
            SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH))
        != 0)
        return false;
    // Memory, but none that can be run.
    for (const int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)})
        if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) != 0)
            return false;
    return true;
}

} // namespace

bool enterSandbox()
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !limitResources())
        return false;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    const bool entered = filter && allowCalls(filter) && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return entered;
}

} // namespace platform::decoder
