/*
 * Hands the command line to run, whose result becomes the exit code.
 */
#include "ui/app.h"

int main(int argc, char **argv)
{
    return varianza::ui::run(argc, argv);
}
