/*
 * Hands the arguments to run_app, whose result becomes the exit status.
 */
#include "lib/app.hpp"

int main(int argc, char** argv) { return tessaro::run_app(argc, argv); }
