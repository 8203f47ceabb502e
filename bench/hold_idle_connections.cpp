// Connects COUNT clients to a control socket that send nothing, and keeps them (connecting again
// whichever the server closes) until standard input closes. For bench/control_socket.sh.
//   hold_idle_connections SOCKET COUNT
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int connectIdle(const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hold_idle_connections SOCKET COUNT\n");
    return 2;
  }
  std::vector<pollfd> fds(static_cast<std::size_t>(std::atoi(argv[2])) + 1);
  fds[0] = {STDIN_FILENO, POLLIN, 0};
  for (std::size_t i = 1; i < fds.size(); ++i) fds[i] = {connectIdle(argv[1]), POLLIN, 0};
  std::printf("connected\n");
  std::fflush(stdout);
  while (true) {
    if (::poll(fds.data(), fds.size(), 1000) < 0) return 1;
    if (fds[0].revents != 0) return 0;  // standard input closed
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].fd >= 0 && fds[i].revents == 0) continue;
      if (fds[i].fd >= 0) ::close(fds[i].fd);
      fds[i].fd = connectIdle(argv[1]);
    }
  }
}
