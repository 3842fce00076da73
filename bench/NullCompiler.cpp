// The compiler of the whole-run benchmarks: it takes any arguments and
// succeeds at once, so only Setsmith's own work is timed.
int main() { return 0; }
