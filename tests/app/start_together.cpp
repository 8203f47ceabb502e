// Starts one program many times at the same moment, for the whole-process single-instance test.
//   start_together DIRECTORY COUNT PROGRAM URL-PREFIX [STALE-SOCKET]
// Start i (from 1) runs PROGRAM URL-PREFIX<i> with its standard output and error in
// DIRECTORY/out.<i> and DIRECTORY/err.<i>. Every start waits at one barrier (a pipe's end of file)
// until all are forked. With STALE-SOCKET, first leaves a socket file there that nobody listens on,
// as an instance that was killed leaves it. Prints the starts' process ids, one per line, then
// writes each start's exit status (or 128 + the signal that ended it) to DIRECTORY/status.<i> as
// it ends, and ends itself once every start has.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

bool leaveStaleSocket(const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof(address.sun_path)) return false;
  std::strcpy(address.sun_path, path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound =
      fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}

void redirect(int target, const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::dup2(fd, target) < 0) _exit(126);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr,
                 "usage: start_together DIRECTORY COUNT PROGRAM URL-PREFIX [STALE-SOCKET]\n");
    return 2;
  }
  const std::string directory = argv[1];
  const int count = std::atoi(argv[2]);
  if (argc == 6 && !leaveStaleSocket(argv[5])) {
    std::perror("start_together: stale socket");
    return 1;
  }
  std::map<pid_t, int> starts;
  int barrier[2];
  if (::pipe2(barrier, O_CLOEXEC) != 0) return 1;
  for (int i = 1; i <= count; ++i) {
    const pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      ::close(barrier[1]);
      char byte;
      while (::read(barrier[0], &byte, 1) < 0) {
      }
      redirect(STDOUT_FILENO, directory + "/out." + std::to_string(i));
      redirect(STDERR_FILENO, directory + "/err." + std::to_string(i));
      const std::string url = argv[4] + std::to_string(i);
      ::execl(argv[3], argv[3], url.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    starts[pid] = i;
    std::printf("%d\n", static_cast<int>(pid));
  }
  std::fflush(stdout);
  ::close(barrier[0]);
  ::close(barrier[1]);  // every start goes now
  while (!starts.empty()) {
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) return 1;
    const auto start = starts.find(pid);
    if (start == starts.end()) continue;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ofstream(directory + "/status." + std::to_string(start->second)) << code << "\n";
    starts.erase(start);
  }
  return 0;
}
