// A program made of a whole library archive, linked by the layer check (tests/CheckLayers.cmake):
// every object of the archive is in it, so every reference must resolve against what the
// library links and nothing else.
int main() { return 0; }
