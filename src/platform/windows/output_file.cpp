#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/file_handle.h"
#include "platform/windows/interruption.h"
#include "platform/windows/wide_text.h"

namespace kelm {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes an output takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Attempts at a name for a temporary file, should earlier ones be taken.
constexpr unsigned kTemporaryNameAttempts = 100;
// A temporary name keeps at most this much of the final file's name, so that it stays
// within the longest file name a directory takes.
constexpr std::size_t kMostNameKept = 128;

// A path as one of the functions that fill a buffer gives it: `fill` is asked for the
// length first.
template <typename Fill>
std::optional<std::wstring> pathFrom(Fill&& fill) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = fill(path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return std::nullopt;
    }
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

std::optional<std::wstring> fullPathOf(const std::wstring& name) {
  return pathFrom([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(name.c_str(), size, buffer, nullptr);
  });
}

// The path of the file itself, symbolic links and junctions followed.
std::optional<std::wstring> finalPathOf(HANDLE file) {
  return pathFrom([&](wchar_t* buffer, DWORD size) {
    return ::GetFinalPathNameByHandleW(file, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
}

bool setDeleteOnClose(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

bool setAttributes(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // times of 0 are left as they are
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

struct LocalMemoryRelease {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// Gives `to` the access rights of `from`: its discretionary list, protected from the
// directory's inherited rights when that of `from` is.
bool copyAccessRights(HANDLE from, HANDLE to) {
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const std::unique_ptr<void, LocalMemoryRelease> held(descriptor);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (::GetSecurityDescriptorControl(descriptor, &control, &revision) == 0) {
    return false;
  }
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                          : UNPROTECTED_DACL_SECURITY_INFORMATION);
  return ::SetSecurityInfo(to, SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr) ==
         ERROR_SUCCESS;
}

// What renames an open file to `path`, replacing the file of that name in one step.
std::vector<std::byte> renameInformation(const std::wstring& path) {
  const std::size_t nameBytes = path.size() * sizeof(wchar_t);
  std::vector<std::byte> information(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(information.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, path.data(), nameBytes);
  return information;
}

bool truncate(HANDLE file) {
  return ::SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) != 0 &&
         ::SetEndOfFile(file) != 0;
}

// Six characters for a temporary name.
std::wstring uniqueCharacters(std::random_device& random) {
  constexpr std::wstring_view kCharacters = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring characters;
  for (int i = 0; i < 6; ++i) {
    characters += kCharacters[random() % kCharacters.size()];
  }
  return characters;
}

// A new hidden file in the directory of `finalPath`, named after it (".prog.bin.kelm-" and
// six characters), for the output to be written to. It is marked to go when closed, so
// that whatever ends kelm before the output is finished takes it away: an error, Ctrl-C,
// Ctrl-Break or closing the console (whose default handling ends the process, closing its
// files), or the end of the process by another's hand.
FileHandle createTemporaryBeside(const std::wstring& finalPath, std::wstring& temporaryPath) {
  const std::size_t separator = finalPath.find_last_of(L"\\/");
  const std::size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
  const std::wstring stem = finalPath.substr(0, nameStart) + L"." +
                            finalPath.substr(nameStart, kMostNameKept) + L".kelm-";
  std::random_device random;
  for (unsigned attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporaryPath = stem + uniqueCharacters(random);
    FileHandle file(::CreateFileW(temporaryPath.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC, 0,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (file.isOpen()) {
      if (!setDeleteOnClose(file.get(), true)) {
        static_cast<void>(file.close());
        ::DeleteFileW(temporaryPath.c_str());
        break;
      }
      return file;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  temporaryPath.clear();
  return FileHandle();
}

// An output file being written. An output that is or will be a regular file is written to
// a temporary file beside it and put in its place once complete, so that until then the
// previous file of that name stays whole. A device is written in place, and so is a file
// beside which no temporary file can be made; abandoned, such a file is removed (or
// emptied when it cannot be removed).
class WindowsOutputFile final : public OutputFile {
 public:
  static std::unique_ptr<WindowsOutputFile> create(const std::string& name,
                                                   std::span<const FileIdentity> taken) {
    const std::optional<std::wstring> wideName = wideFromUtf8(name);
    if (!wideName) {
      return nullptr;
    }
    // What the name leads to now, opened for nothing but a look: a directory as well.
    const FileHandle existing(::CreateFileW(wideName->c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                            nullptr));
    if (!existing.isOpen()) {
      if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return nullptr;
      }
      const std::optional<std::wstring> finalPath = fullPathOf(*wideName);
      return finalPath ? replacing(*finalPath, std::nullopt, nullptr) : nullptr;
    }
    const std::optional<BY_HANDLE_FILE_INFORMATION> information = informationOf(existing.get());
    if (::GetFileType(existing.get()) != FILE_TYPE_DISK) {
      // A device such as NUL takes the bytes as they come. Not every device tells which it
      // is; one that does is an earlier output's when it has its identity.
      if (information && std::ranges::find(taken, identityOf(*information)) != taken.end()) {
        return nullptr;
      }
      FileHandle device(::CreateFileW(wideName->c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!device.isOpen()) {
        return nullptr;
      }
      std::vector<FileIdentity> identities;
      if (information) {
        identities.push_back(identityOf(*information));
      }
      return inPlace(std::move(device), std::move(identities), false);
    }
    if (!information || std::ranges::find(taken, identityOf(*information)) != taken.end() ||
        (information->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) !=
            0) {
      return nullptr;
    }
    const FileIdentity identity = identityOf(*information);
    // A file the user may not write (read-only, above, or by its access rights) is refused,
    // as it would be were it written in place.
    FileHandle writable = openForWriting(*wideName);
    if (!writable.isOpen() || identityOf(writable.get()) != identity) {
      return nullptr;
    }
    if (const std::optional<std::wstring> finalPath = finalPathOf(existing.get())) {
      if (std::unique_ptr<WindowsOutputFile> output = replacing(
              *finalPath, Replaced{identity, information->dwFileAttributes & kKeptAttributes},
              writable.get())) {
        return output;
      }
    }
    // Written in place instead: never a file that has another name as well (a hard link),
    // which would change under that name too.
    if (information->nNumberOfLinks != 1 || !truncate(writable.get())) {
      return nullptr;
    }
    return inPlace(std::move(writable), {identity}, true);
  }

  WindowsOutputFile(const WindowsOutputFile&) = delete;
  WindowsOutputFile& operator=(const WindowsOutputFile&) = delete;
  ~WindowsOutputFile() override {
    if (file_.isOpen()) {
      abandon();
    }
  }

  void write(std::string_view bytes) override {
    while (!failed_ && !bytes.empty()) {
      constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
      DWORD written = 0;
      failed_ = ::WriteFile(file_.get(), bytes.data(),
                            static_cast<DWORD>(std::min(bytes.size(), kLargestWrite)), &written,
                            nullptr) == 0 ||
                written == 0;
      bytes.remove_prefix(written);
    }
  }

  [[nodiscard]] bool finish() override {
    if (failed_) {
      abandon();
      return false;
    }
    if (temporaryPath_.empty()) {
      return file_.close();
    }
    // The temporary file loses its hidden mark, then in one step its disposition to go
    // when closed and its temporary name, replacing the file of its final name: there is
    // no moment without a file of that name.
    const std::vector<std::byte> rename = renameInformation(finalPath_);
    if (!setAttributes(file_.get(), replaced_ ? replaced_->attributes : 0)) {
      abandon();
      return false;
    }
    {
      const InterruptsHeld held;
      if (!setDeleteOnClose(file_.get(), false)) {
        abandon();
        return false;
      }
      if (::SetFileInformationByHandle(file_.get(), FileRenameInfo,
                                       const_cast<std::byte*>(rename.data()),
                                       static_cast<DWORD>(rename.size())) == 0) {
        static_cast<void>(setDeleteOnClose(file_.get(), true));
        abandon();
        return false;
      }
    }
    temporaryPath_.clear();
    return file_.close();
  }

  std::vector<FileIdentity> identities() const override { return identities_; }

 private:
  // The file that a new output replaces: which it is, and the attributes it hands on.
  struct Replaced {
    FileIdentity identity;
    DWORD attributes;
  };

  WindowsOutputFile(FileHandle file, std::vector<FileIdentity> identities)
      : file_(std::move(file)), identities_(std::move(identities)) {}

  static FileHandle openForWriting(const std::wstring& name) {
    // With the right to remove it, should its writing fail in place.
    for (const DWORD access : {DWORD{GENERIC_WRITE | DELETE}, DWORD{GENERIC_WRITE}}) {
      FileHandle file(::CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file.isOpen() || ::GetLastError() != ERROR_ACCESS_DENIED) {
        return file;
      }
    }
    return FileHandle();
  }

  // Writing to a temporary file that replaces `finalPath` when finished: the file
  // `replaced`, open as `replacedFile`, none for a new file. The temporary file takes the
  // access rights of the file it replaces at once. None when no temporary file can be made
  // there, or when it cannot take those rights.
  static std::unique_ptr<WindowsOutputFile> replacing(const std::wstring& finalPath,
                                                      std::optional<Replaced> replaced,
                                                      HANDLE replacedFile) {
    std::wstring temporaryPath;
    FileHandle temporary = createTemporaryBeside(finalPath, temporaryPath);
    if (!temporary.isOpen() || (replaced && !copyAccessRights(replacedFile, temporary.get()))) {
      return nullptr;  // a temporary file made goes as it is closed
    }
    // The file under the name once finished (the temporary file, renamed), then the one
    // that had the name before.
    std::vector<FileIdentity> identities{identityOf(temporary.get()).value_or(FileIdentity{})};
    if (replaced) {
      identities.push_back(replaced->identity);
    }
    auto output = std::unique_ptr<WindowsOutputFile>(
        new WindowsOutputFile(std::move(temporary), std::move(identities)));
    output->finalPath_ = finalPath;
    output->temporaryPath_ = std::move(temporaryPath);
    output->replaced_ = replaced;
    return output;
  }

  static std::unique_ptr<WindowsOutputFile> inPlace(FileHandle file,
                                                    std::vector<FileIdentity> identities,
                                                    bool regular) {
    auto output = std::unique_ptr<WindowsOutputFile>(
        new WindowsOutputFile(std::move(file), std::move(identities)));
    output->regularInPlace_ = regular;
    return output;
  }

  void abandon() {
    // A temporary file goes as it is closed; a regular file written in place is removed,
    // or emptied when it cannot be.
    if (regularInPlace_ && !setDeleteOnClose(file_.get(), true)) {
      static_cast<void>(truncate(file_.get()));
    }
    static_cast<void>(file_.close());
  }

  FileHandle file_;
  std::vector<FileIdentity> identities_;
  std::wstring finalPath_;
  std::wstring temporaryPath_;  // empty when written in place
  std::optional<Replaced> replaced_;
  bool regularInPlace_ = false;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken) {
  return WindowsOutputFile::create(name, taken);
}

}  // namespace kelm
