// The stagebook command.
#include <cstdio>

int main() {
    std::puts("stagebook");
    return 0;
}
