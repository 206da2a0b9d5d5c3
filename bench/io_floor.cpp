// kelm_io_floor SOURCE [OUTPUT SIZE]...: the least a run of kelm must do with files. Reads
// the source whole into one block of its size, then writes each output of the given size in
// blocks of 64 KiB as kelm writes its own: into a new file beside it, renamed to its name
// once written. Linked as kelm is, so that its start-up is kelm's. The benchmark's I/O floor.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

bool readWhole(const char* name) {
  const int file = ::open(name, O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    return false;
  }
  struct stat status {};
  if (::fstat(file, &status) != 0) {
    ::close(file);
    return false;
  }
  // One more byte than the file, as kelm reads it, to see its end in the same call.
  const std::size_t size = static_cast<std::size_t>(status.st_size) + 1;
  const std::unique_ptr<char[]> bytes(new char[size]);  // left unwritten: read fills it
  std::size_t filled = 0;
  for (;;) {
    const ssize_t got = ::read(file, bytes.get() + filled, size - filled);
    if (got <= 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
    if (filled == size) {
      break;
    }
  }
  ::close(file);
  return true;
}

bool writeOf(const std::string& name, std::size_t size, const char* block) {
  const std::string temporary = name + ".floor";
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) {
    return false;
  }
  bool written = true;
  for (std::size_t left = size; left > 0 && written;) {
    const std::size_t part = std::min(left, kBlock);
    written = ::write(file, block, part) == static_cast<ssize_t>(part);
    left -= part;
  }
  written = ::close(file) == 0 && written;
  return written && ::rename(temporary.c_str(), name.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) {
    std::fputs("usage: kelm_io_floor SOURCE [OUTPUT SIZE]...\n", stderr);
    return 2;
  }
  if (!readWhole(argv[1])) {
    std::perror(argv[1]);
    return 1;
  }
  // The block that is written, filled as kelm fills its output's block.
  const std::unique_ptr<char[]> block(new char[kBlock]);
  std::fill_n(block.get(), kBlock, ' ');
  for (int index = 2; index + 1 < argc; index += 2) {
    if (!writeOf(argv[index], std::strtoull(argv[index + 1], nullptr, 10), block.get())) {
      std::perror(argv[index]);
      return 1;
    }
  }
  return 0;
}
