// Writes one benchmark project file: gen_project OUT MEGABYTES [SEED]
#include "common/ProjectGen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Exits with 2 for bad arguments and 1 for a failed write, so a calling script can tell them
// apart.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.xml MEGABYTES [SEED]\n", argv[0]);
        return 2;
    }
    // Text without leading digits gives 0 and is refused below; "50MB" reads as 50.
    const int nMegabytes = std::atoi(argv[2]);
    if (nMegabytes <= 0) {
        std::fprintf(stderr, "%s: size must be a positive number of MB, not '%s'\n", argv[0], argv[2]);
        return 2;
    }
    kaqvbench::CProjectShape shape = kaqvbench::ShapeForMegabytes(nMegabytes);
    // Without SEED the shape keeps the seed it came with; a SEED that is not a number becomes 0.
    if (argc > 3) {
        shape.m_nSeed = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    }
    kaqvbench::CProjectInfo info;
    if (!kaqvbench::WriteProject(argv[1], shape, &info)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes, %zu folders, %zu items, widest folder %zu items\n", argv[1], info.m_nBytes,
                info.m_nFolders, info.m_nItems, info.m_nWidestCount);
    return 0;
}
