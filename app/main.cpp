#include <cstdio>

int main()
{
    std::puts("Orvane Notes: the notes program comes with the next step.");
    return 0;
}
