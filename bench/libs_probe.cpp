/* Run by bench/run_bench.sh beside `true`: a program that does nothing but
 * load the shared libraries the commands take from the distribution (the
 * crypto and XDR libraries, with what they bring in), so the difference is
 * what loading them costs every start of a command. */
int main() {
    return 0;
}
