#include <stdio.h>

int main(int, char **) {
    fprintf(stderr, "jsend: job submission is not available in this build yet\n");
    return 1;
}
