// Process entry: hands over to the game's own entry point.
#include <cstdio>

int main()
{
    std::printf("ostrevan: the game entry is not built yet\n");
    return 0;
}
