#pragma once

// Called first thing in main with its arguments. When the soft stack limit
// is neither unlimited nor between 8 MiB and 64 MiB, restarts the program
// once with 16 MiB; the restarted program keeps 16 MiB of stack for itself
// and hands the user's old limit on to the processes it starts. The suite
// setting IGNORE_STACK_LIMIT turns this off. Never stops the program:
// failures are printed and start-up goes on with the limits as they are.
void fixStackLimit(int argc, char **argv);
