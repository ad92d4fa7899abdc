// SPDX-License-Identifier: GPL-2.0-or-later
// coursec: compiles and checks the course data sources, and shows their pages.
#include <iostream>
#include <string>
#include <vector>

#include "coursec/cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return pcp::coursec::runCoursec(args, std::cout, std::cerr);
}
