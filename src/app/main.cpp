// The program's entry. The application object takes over here as it grows; for
// now the program starts, says where it runs from and ends cleanly.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    std::printf("orvel: started from %s\n", argv[0]);
    return 0;
}
