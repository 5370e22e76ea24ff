// An executable that does nothing: it exists to carry a version record.
int main() { return 0; }
