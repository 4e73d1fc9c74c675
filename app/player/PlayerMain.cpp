// The player executable: plays the project appended to it, or the one "+document" names.
#include "app/PlayerEntry.h"

int main(int argc, char** argv)
{
    return Orvane::FXApplication::RunPlayer(argc, argv);
}
