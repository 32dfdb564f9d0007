// The rate set on a terminal when it is not one of the classic Bnnn values: Linux keeps such a rate
// (256000 baud, for example) in termios2's c_ospeed with the BOTHER marker. Kept apart because the
// kernel's termios2 header cannot be included together with <termios.h>.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kt::sim {

int otherLineRate(int fd) {
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0) return 0;
    return (t.c_cflag & CBAUD) == BOTHER ? int(t.c_ospeed) : 0;
}

} // namespace kt::sim
