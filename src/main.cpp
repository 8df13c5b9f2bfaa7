// main.cpp -- the game reads its data files from the current directory and
// plays until ESC or a quit event.  Its one option, --data-files, prints
// the names of those files, one a line, and plays nothing: the install,
// the package and the browser build take their list from it.
#include "Voreva_Pellu.h"
#include "levels.h"

#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--data-files") == 0) {
        for (int i = 0; i < NB_DATA_FILES; i++)
            std::printf("%s\n", data_file_name(i));
        return 0;
    }
    run_game(unsigned(std::time(nullptr)));
    return 0;
}
