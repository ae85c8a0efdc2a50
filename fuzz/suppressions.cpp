// Linked into every fuzz target: what the leak checker leaves alone.
extern "C" const char* __lsan_default_suppressions();

// fontconfig keeps part of its configuration, read once a process, where nothing points at it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
