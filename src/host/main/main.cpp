#include "driver/program.h"
#include "host/main/host_main.h"

int main(int argc, char** argv) { return host_main(argc, argv, program_main); }
