// main.cpp -- the game takes no options: it reads its data files from the
// current directory and plays until ESC or a quit event.
#include "Voreva_Pellu.h"

#include <ctime>

int main(int, char**)
{
    run_game(unsigned(std::time(nullptr)));
    return 0;
}
