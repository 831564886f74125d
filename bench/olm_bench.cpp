/*
 * Checks only that a subcommand and an archive were given, then succeeds.
 */
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s scan|extract ARCHIVE\n", argv[0]);
        return 2;
    }
    return 0;
}
