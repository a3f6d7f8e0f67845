// The leak checker's defaults in the fuzz executables: fontconfig fills caches
// on first use and keeps them for the life of the process, which is no leak.
// (The test executables have their own, in their main.)

extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" __attribute__((used)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
