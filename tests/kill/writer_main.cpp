// The kill test's settings writer over the POSIX file services.
#include <string>

#include "fake/files_only_platform.h"
#include "kill/write_loop.h"

int main(int argc, char** argv) {
    fake::FilesOnlyPlatform system;
    if (argc != 3) return killtest::WriterMain(system, "", "");
    return killtest::WriterMain(system, argv[1], argv[2]);
}
