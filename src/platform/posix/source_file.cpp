#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/directory_entry.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/held_file.h"

namespace kelm {

std::optional<SourceFile> readSourceFile(const std::string& name) {
  // The links of the name's last part are followed as an output's are: in a shared
  // directory only those of the user and of the directory's owner.
  const std::optional<DirectoryEntry> entry = entryOf(name);
  if (!entry || !entry->existing) {
    return std::nullopt;
  }
  // Opening does not wait for a writer should the name be a pipe; it is refused below. A
  // link that has taken the name since it was looked at is not followed.
  FileDescriptor file(::openat(entry->directory.file.get(), entry->name.c_str(),
                               O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  if (!file.isOpen()) {
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  SourceFile source;
  // The size is a hint only: the file is read to its end whatever it says.
  source.makeRoom(static_cast<std::size_t>(status.st_size) + 1);
  for (;;) {
    if (source.size == source.room) {
      source.makeRoom(source.room * 2);
    }
    const ssize_t got =
        ::read(file.get(), source.block.get() + source.size, source.room - source.size);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    source.size += static_cast<std::size_t>(got);
  }
  // Kept open for the run, so that no output can be taken for another file of its number.
  source.identity = identityOf(status, std::make_shared<const HeldFile>(HeldFile{std::move(file)}));
  return source;
}

}  // namespace kelm
