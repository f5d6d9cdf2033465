// udbtool: makes and inspects database files of the chat client's engine.
#include "tools/udbtool/UdbTool.h"

#include <iostream>

int main(int argc, char** argv) {
    return udbtool::RunUdbTool(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                               std::cerr);
}
