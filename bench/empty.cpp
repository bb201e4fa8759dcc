// A program that does nothing, built as recdrop is: under wine, the time a
// start of it takes is what recdrop's own start is held against.
int main() { return 0; }
