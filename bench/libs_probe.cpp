/* Run by bench/run_bench.sh beside `true`: a program that does nothing but
 * load the shared libraries jsend loads (its link list is read from jsend,
 * bench/CMakeLists.txt), so the difference is what loading them costs
 * every start of a command. */
int main() {
    return 0;
}
