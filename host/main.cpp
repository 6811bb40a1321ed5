/*
 * Starts the shell; a normal return gives exit status 0.
 */
#include "host/shell/run_sequence.hpp"

int main() { velmora::host::shell::start_shell(); }
