#pragma once

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pelu {

// The one program-wide implementation of a seam (the message boxes): installed at
// start, or by a test. Using a seam before anything was installed is a programming error.
template <typename Seam> class ProgramWide
{
public:
    static Seam &current(const char *seamName)
    {
        if (!s_current) {
            std::fprintf(stderr, "pelu: no %s installed\n", seamName);
            std::abort();
        }
        return *s_current;
    }
    // Installs the implementation (not owned); nullptr installs none. Returns the previous one.
    static Seam *install(Seam *implementation) { return std::exchange(s_current, implementation); }

private:
    static inline Seam *s_current = nullptr;
};

} // namespace pelu
