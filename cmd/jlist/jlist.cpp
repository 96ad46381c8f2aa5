#include "cmd/jlist/jlist.h"

int main(int argc, char **argv) {
    return jlist_main(argc, argv);
}
