/*
 * Runs the crash tests, or, when started as "--crash-child MODE", acts as that child process and
 * returns its exit code instead.
 */
#include <gtest/gtest.h>

#include <string.h>

int RunCrashChild(const char* mode);

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--crash-child") == 0)
        return RunCrashChild(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
