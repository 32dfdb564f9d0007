// The rate of a line set to a custom divisor (256000 baud is one): termios cannot name it, the termios2
// structure carries it as a number. Kept apart because the kernel's termios headers clash with libc's.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kt::sim {

int customLineBaud(int fd) {
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0) return 0;
    return (t.c_cflag & CBAUD) == BOTHER ? int(t.c_ospeed) : 0;
}

} // namespace kt::sim
