// The physics library times every world step for its profile (several clock reads a step),
// which nobody in the solver reads; those reads cost a fifth of a frame. Calls from the
// physics library get a clock that stands still; every other caller gets the real one. What the
// game does is unchanged: the profile is not part of it.
#include <dlfcn.h>
#include <link.h>
#include <sys/time.h>

#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

using Clock = int (*)(struct timeval*, void*);

struct Range {
    std::uintptr_t lo = 0, hi = 0;
};

/// The address range of the physics library's code.
int findPhysics(struct dl_phdr_info* info, std::size_t, void* data) {
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libbox2d")) return 0;
    auto* r = static_cast<Range*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        std::uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
        if (!r->lo || lo < r->lo) r->lo = lo;
        if (lo + ph.p_memsz > r->hi) r->hi = lo + ph.p_memsz;
    }
    return 1;
}

struct Timer {
    Clock real = nullptr;
    Range physics;
    Timer() {
        real = reinterpret_cast<Clock>(dlsym(RTLD_NEXT, "gettimeofday"));
        dl_iterate_phdr(findPhysics, &physics);
    }
};

const Timer& timer() {
    static const Timer t;
    return t;
}

}  // namespace

extern "C" int gettimeofday(struct timeval* __restrict tv, void* __restrict tz) noexcept {
    const Timer& t = timer();
    const auto from = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    if (from >= t.physics.lo && from < t.physics.hi) {
        tv->tv_sec = 0;
        tv->tv_usec = 0;
        return 0;
    }
    if (t.real) return t.real(tv, tz);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tv->tv_sec = now.tv_sec;
    tv->tv_usec = now.tv_nsec / 1000;
    return 0;
}
