// Placeholder replaced by the desktop application's start-up.
int main() { return 0; }
