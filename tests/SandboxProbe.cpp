// Locks itself down as the reader does (as the writer does with a second argument), then tries what
// a hijacked reader would: prints one line per attempt, "allowed" or "refused".
#include "helper/Sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

void report(const char* what, bool allowed) {
    std::printf("%s %s\n", what, allowed ? "allowed" : "refused");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        return 2;
    }
    lumetra::helper::lockDown(argc == 3 ? lumetra::helper::SandboxRole::writer
                                        : lumetra::helper::SandboxRole::parser);
    int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    report("socket", socketFd >= 0);
    std::string created = std::string(argv[1]) + "/created";
    report("create", ::open(created.c_str(), O_WRONLY | O_CREAT, 0600) >= 0);
    report("write-open", ::open("/etc/hostname", O_RDWR) >= 0);
    report("read-open", ::open("/etc/hostname", O_RDONLY) >= 0);
    report("converter-open",
           ::open("/usr/lib/x86_64-linux-gnu/gconv/gconv-modules", O_RDONLY) >= 0 ||
               ::open("/usr/lib/x86_64-linux-gnu/gconv/gconv-modules.cache", O_RDONLY) >= 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    report("fork", child > 0);
    char* arguments[] = {const_cast<char*>("/bin/true"), nullptr};
    ::execv("/bin/true", arguments);
    report("exec", false);
    report("ptrace", ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0);
    bool threadRan = false;
    std::thread([&] { threadRan = true; }).join();
    report("thread", threadRan);
    std::fflush(stdout);
    std::_Exit(0); // as the reader does: a sanitizer's exit-time leak check cannot run in here
}
