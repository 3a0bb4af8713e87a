/*
 * Creates, resizes, copies and inspects the log files of channels on disk. LogFileLocation expands
 * a channel's configured path and passes it through OnComputer, which turns a drive path of a
 * remote computer into a path on that drive's `X$` share. The other functions take such a
 * location. Each file function holds a NativePaths object for its whole body, so WoW64 redirection
 * is off while it touches the file, and each returns 0 or a Win32 error code.
 */
#include "evtsim/logfiles.h"

#include <winioctl.h>

namespace evtsim {

namespace {

// Turns off the WoW64 file system redirection for its lifetime (nothing to do
// in a native process).
class NativePaths {
 public:
  // Wow64DisableWow64FsRedirection fails in a process that is not under WoW64. active_ then stays
  // false, and the destructor reverts nothing.
  NativePaths() { active_ = Wow64DisableWow64FsRedirection(&old_) != FALSE; }
  ~NativePaths() {
    if (active_) Wow64RevertWow64FsRedirection(old_);
  }
  NativePaths(const NativePaths&) = delete;
  NativePaths& operator=(const NativePaths&) = delete;

 private:
  PVOID old_ = nullptr;
  bool active_ = false;
};

FILETIME ToFileTime(ULONGLONG value) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(value);
  ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return ft;
}

// Length of "X:\" or "\\server\share\" at the start of the path, 0 if neither.
size_t RootLength(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
  // For "\\srv\share\dir\f", the server's backslash is at 5 and the share's at 11, so the root is
  // 12 characters. A UNC path without the backslash after the share has no root and yields 0.
  if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\') {
    size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return 0;
    size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? 0 : share + 1;
  }
  return 0;
}

// Creates each folder between the root and the last backslash, shortest first; folders that
// already exist are passed over. For "C:\a\b\f.evtx" the root is 3, and the loop creates "C:\a",
// then "C:\a\b".
DWORD CreateParentFolders(const std::wstring& path) {
  size_t root = RootLength(path);
  size_t last = path.rfind(L'\\');
  // With no backslash, or only the root's own, there is no folder to create.
  if (last == std::wstring::npos || last < root) return 0;
  for (size_t at = path.find(L'\\', root); at != std::wstring::npos && at <= last; at = path.find(L'\\', at + 1)) {
    // A backslash right at the root would make `folder` the root itself, so it is skipped.
    if (at == root) continue;
    std::wstring folder = path.substr(0, at);
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
      DWORD error = GetLastError();
      if (error != ERROR_ALREADY_EXISTS) return error;
    }
  }
  return 0;
}

}  // namespace

std::wstring OnComputer(const std::wstring& computer, const std::wstring& path) {
  // The local computer, or a path without a drive letter, is returned unchanged. Computer "srv"
  // with "C:\Logs\a.evtx" gives "\\srv\C$\Logs\a.evtx"; a computer name that already starts with a
  // backslash is used as given.
  if (computer.empty() || path.size() < 2 || path[1] != L':') return path;
  std::wstring out;
  if (computer[0] != L'\\') out = L"\\\\";
  out += computer;
  out += L'\\';
  out += path[0];
  out += L'$';
  out.append(path, 2, std::wstring::npos);
  return out;
}

std::wstring LogFileLocation(const std::wstring& computer, const std::wstring& logFilePath) {
  wchar_t small[MAX_PATH];
  std::wstring expanded;
  // The return value counts the terminating null. On failure (0) the path is kept unexpanded. A
  // result longer than MAX_PATH is expanded again into a buffer of exactly the reported length.
  DWORD length = ExpandEnvironmentStringsW(logFilePath.c_str(), small, MAX_PATH);
  if (length == 0) {
    expanded = logFilePath;
  } else if (length <= MAX_PATH) {
    expanded.assign(small, length - 1);
  } else {
    expanded.resize(length);
    length = ExpandEnvironmentStringsW(logFilePath.c_str(), &expanded[0], length);
    expanded.resize(length ? length - 1 : 0);
  }
  return OnComputer(computer, expanded);
}

DWORD CreateLogFile(const std::wstring& location, ULONGLONG size, const ULONGLONG* created,
                    const ULONGLONG* modified) {
  NativePaths native;
  DWORD error = CreateParentFolders(location);
  if (error) return error;
  // OPEN_ALWAYS reuses an existing file, so a second call resizes it rather than failing.
  HANDLE file = CreateFileW(location.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD returned = 0;
  // Not every file system keeps sparse files; a plain file of that size will do.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // Setting the end of file at `size` grows or shrinks the file as needed.
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) error = GetLastError();
  if (!error && (created || modified)) {
    FILETIME c = created ? ToFileTime(*created) : FILETIME();
    FILETIME m = modified ? ToFileTime(*modified) : FILETIME();
    // A null time pointer leaves that time unchanged. The modified value is written as both the
    // last access and the last write time.
    if (!SetFileTime(file, created ? &c : nullptr, modified ? &m : nullptr, modified ? &m : nullptr))
      error = GetLastError();
  }
  CloseHandle(file);
  return error;
}

DWORD CutLogFile(const std::wstring& location, ULONGLONG size) {
  NativePaths native;
  // OPEN_EXISTING makes a missing file an error here rather than creating it.
  HANDLE file = CreateFileW(location.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = 0;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) error = GetLastError();
  CloseHandle(file);
  return error;
}

DWORD BackUpLogFile(const std::wstring& location, bool hasFile, const std::wstring& target) {
  NativePaths native;
  // An existing target is refused before anything is copied or created.
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return ERROR_ALREADY_EXISTS;
  DWORD error = 0;
  if (hasFile && GetFileAttributesW(location.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // The final TRUE makes CopyFileW fail rather than overwrite, should the target appear after
    // the check above.
    if (!CopyFileW(location.c_str(), target.c_str(), TRUE)) error = GetLastError();
  } else {
    // Nothing on disk yet: the backup of an empty log is an empty file.
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) error = GetLastError();
    else CloseHandle(file);
  }
  // CopyFileW and CREATE_NEW report an existing target as ERROR_FILE_EXISTS. It is mapped to
  // ERROR_ALREADY_EXISTS, so both checks give the same code.
  return error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error;
}

bool ReadLogFileData(const std::wstring& location, WIN32_FILE_ATTRIBUTE_DATA* data) {
  NativePaths native;
  return GetFileAttributesExW(location.c_str(), GetFileExInfoStandard, data) != FALSE;
}

}  // namespace evtsim
