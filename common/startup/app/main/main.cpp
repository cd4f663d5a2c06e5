/*
 * Hands the command line to strixMain and returns its result.
 */
#include "common/startup/app/startup.h"

int main(int argc, char **argv)
{
    return strixMain(argc, argv);
}
