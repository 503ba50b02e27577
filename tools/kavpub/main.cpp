/*
 * Runs kavpub with the arguments after the program name; Run's result is the exit status.
 */
#include <iostream>

#include "KavPub.h"

int main(int argc, char** argv) {
    return kavpub::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
