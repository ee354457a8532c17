// Entry point of the qrt812 command-line companion.
#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qrt::cli::run_cli(args, std::cout, std::cerr);
}
