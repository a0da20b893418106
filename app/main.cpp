/*
 * Passes the arguments, without the program name, to runApp and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/app_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return app::runApp(args, std::cout, std::cerr);
}
