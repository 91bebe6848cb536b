// The decoding helper's test build: a file whose first bytes are "PROBE "
// and a word makes it do, inside its sandbox, what a file that took over a
// codec might make it do, in place of decoding.

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

void probe(int fd)
{
    char head[16] = {};
    if (::pread(fd, head, sizeof head - 1, 0) < 6 || std::strncmp(head, "PROBE ", 6) != 0)
        return;
    const char* word = head + 6;
    if (std::strncmp(word, "open", 4) == 0)
        ::open("/etc/passwd", O_RDONLY);
    else if (std::strncmp(word, "connect", 7) == 0)
        ::socket(AF_UNIX, SOCK_STREAM, 0);
    else if (std::strncmp(word, "exec", 4) == 0)
        ::execl("/bin/true", "true", nullptr);
    else if (std::strncmp(word, "crash", 5) == 0)
        *static_cast<volatile int*>(nullptr) = 0;
    else if (std::strncmp(word, "allocate", 8) == 0)
        for (;;) {
            auto* more = static_cast<char*>(std::malloc(1 << 20));
            if (!more)
                std::abort();
            std::memset(more, 1, 1 << 20);
        }
    else if (std::strncmp(word, "spin", 4) == 0)
        for (;;)
            asm volatile("");
    // Whatever it tried, it got no further.
    std::_Exit(99);
}
