#include <stdio.h>

int main(int, char **) {
    fprintf(stderr, "jlist: job listing is not available in this build yet\n");
    return 1;
}
