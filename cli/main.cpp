#include <cstdio>
int main() { std::puts("vorn"); return 0; }
