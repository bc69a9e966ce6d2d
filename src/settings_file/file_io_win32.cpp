// Settings files on Windows: paths in UTF-8 become the system's UTF-16 paths, and a save is
// made atomic the Windows way (a new file made durable, then moved over the old name).

#include "settings_file/file_io.h"

#include <windows.h>

#include <cerrno>
#include <optional>
#include <random>
#include <utility>

#include "base/text_win32.h"
#include "settings_file/file_errors.h"

namespace lomvara {

namespace {

// The errno whose Russian wording fits the system's error, when there is one.
std::optional<int> ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: return EIO;
    default: return std::nullopt;
    }
}

// Worded as the errno of the same meaning; the log keeps Windows' own number.
template <class MakeError>
Error SystemFileError(const std::string& path, DWORD error, MakeError make) {
    Error failure = ErrnoOf(error) ? make(path, *ErrnoOf(error))
                                   : make(path, ErrorKind::Io,
                                          Message{MessageId::SystemErrorOther,
                                                  {{"code", static_cast<long long>(error)},
                                                   {"text", WindowsErrorText(error)}}});
    failure.systemError = static_cast<int>(error);
    return failure;
}

Error ReadError(const std::string& path, DWORD error) {
    return SystemFileError(path, error, [](const std::string& p, auto... reason) {
        return FileReadError(p, reason...);
    });
}

Error WriteError(const std::string& path, DWORD error) {
    return SystemFileError(path, error, [](const std::string& p, auto... reason) {
        return FileWriteError(p, reason...);
    });
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes now, for the caller that must know whether the close succeeded.
    bool close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

// The absolute path, with forward slashes turned and "." and ".." resolved. Long paths get
// the prefix that lifts the 260-character limit (such a path is taken as it is, so it must
// be whole already).
std::wstring SystemPath(const std::string& path) {
    const std::wstring given = WideFromUtf8(path);
    const DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0) return given;
    std::wstring full(size, L'\0');
    full.resize(::GetFullPathNameW(given.c_str(), size, full.data(), nullptr));
    if (full.size() < MAX_PATH - 12 || full.starts_with(kLongPathPrefix) ||
        full.starts_with(kDevicePrefix))
        return full;
    if (full.starts_with(L"\\\\")) return std::wstring(kLongPathPrefix) + L"UNC" + full.substr(1);
    return std::wstring(kLongPathPrefix) + full;
}

bool IsDeviceName(const std::wstring& systemPath) { return systemPath.starts_with(kDevicePrefix); }

// Opens what the path names for nothing but looking at it: a folder, a device, or a file
// held open by another program.
// With links refused, a link is opened itself rather than what it names.
Handle OpenForInspection(const std::wstring& systemPath, Links links) {
    const DWORD linkFlag = links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    return Handle(::CreateFileW(systemPath.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | linkFlag, nullptr));
}

bool IsRefusedLink(DWORD attributes, Links links) {
    return links == Links::Refuse && attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The name the system resolved the handle to. A symbolic link keeps pointing where it did:
// the file it names is replaced, not the link.
std::wstring FinalPath(HANDLE file, const std::wstring& systemPath) {
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                               FILE_NAME_NORMALIZED);
    if (length >= final.size()) {
        final.resize(length);
        length = ::GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                             FILE_NAME_NORMALIZED);
    }
    if (length == 0 || length >= final.size()) return systemPath;
    final.resize(length);
    return final;
}

// What a save would replace: the file's final name and attributes (a new file: the name as
// given), or the reason the save must not touch what is there.
struct Target {
    std::wstring path;
    std::optional<DWORD> attributes;
    std::optional<Error> refusal;
};

Target InspectTarget(const std::wstring& systemPath, const std::string& path, Links links) {
    const auto refuse = [](Error error) { return Target{{}, std::nullopt, std::move(error)}; };
    if (IsDeviceName(systemPath))
        return refuse(FileWriteError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular));
    const Handle existing = OpenForInspection(systemPath, links);
    if (!existing.valid()) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return {systemPath, std::nullopt, std::nullopt};
        return refuse(WriteError(path, error));
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(existing.get(), &information))
        return refuse(WriteError(path, ::GetLastError()));
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return refuse(FileWriteError(path, EISDIR));
    if (IsRefusedLink(information.dwFileAttributes, links))
        return refuse(FileWriteError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular));
    if (::GetFileType(existing.get()) != FILE_TYPE_DISK)
        return refuse(FileWriteError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular));
    // A read-only file stays as it is, though the folder would let it be replaced.
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return refuse(FileWriteError(path, EACCES));
    // A link the system does not show as one (Wine shows a Unix link as the file it names) is
    // replaced itself, never the file it names.
    const std::wstring replaced = links == Links::Follow ? FinalPath(existing.get(), systemPath) : systemPath;
    return {replaced, information.dwFileAttributes, std::nullopt};
}

std::wstring FolderOf(const std::wstring& systemPath) {
    return systemPath.substr(0, systemPath.find_last_of(L'\\'));
}

// A short name of its own rather than one made from the target's: a target name of 255
// characters, the most a folder holds, still leaves room for it.
struct CreatedFile {
    Handle handle{INVALID_HANDLE_VALUE};
    std::wstring path;
    DWORD error = ERROR_FILE_EXISTS;
};

CreatedFile CreateUniqueFile(const std::wstring& folder) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    constexpr int kAttempts = 100;
    CreatedFile created;
    for (int attempt = 0; attempt < kAttempts && created.error == ERROR_FILE_EXISTS; ++attempt) {
        created.path = folder + L"\\~lomvara." + std::to_wstring(random() % 1000000000) + L".tmp";
        created.handle = Handle(::CreateFileW(created.path.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        created.error = created.handle.valid() ? ERROR_SUCCESS : ::GetLastError();
    }
    return created;
}

// Writes, makes the bytes durable and closes. Returns the first error, or ERROR_SUCCESS.
DWORD FillAndClose(Handle& file, std::string_view content) {
    DWORD error = ERROR_SUCCESS;
    while (!content.empty() && error == ERROR_SUCCESS) {
        DWORD written = 0;
        if (!::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr))
            error = ::GetLastError();
        content.remove_prefix(written);
    }
    if (error == ERROR_SUCCESS && !::FlushFileBuffers(file.get())) error = ::GetLastError();
    if (!file.close() && error == ERROR_SUCCESS) error = ::GetLastError();
    return error;
}

}  // namespace

Result<std::string> ReadSettingsFileContent(const std::string& path, Links links) {
    const std::wstring systemPath = SystemPath(path);
    if (IsDeviceName(systemPath))
        return FileReadError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular);
    const DWORD attributes = ::GetFileAttributesW(systemPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileReadError(path, EISDIR);
    if (IsRefusedLink(attributes, links))
        return FileReadError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular);
    const Handle file(::CreateFileW(systemPath.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return ReadError(path, ::GetLastError());
    // A pipe or a console picked by mistake would never end.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return FileReadError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular);

    // Read one byte past the limit, so that an oversized file is seen without reading it all.
    std::string content(kMaxSettingsFileSize + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file.get(), content.data() + filled, static_cast<DWORD>(content.size() - filled),
                        &count, nullptr))
            return ReadError(path, ::GetLastError());
        if (count == 0) break;
        filled += count;
        if (filled > kMaxSettingsFileSize)
            return FileReadError(path, ErrorKind::InvalidInput, MessageId::FileReasonTooLarge);
    }
    content.resize(filled);
    return content;
}

Status WriteFileAtomically(const std::string& path, std::string_view content, Links links) {
    const Target target = InspectTarget(SystemPath(path), path, links);
    if (target.refusal) return *target.refusal;
    CreatedFile created = CreateUniqueFile(FolderOf(target.path));
    if (created.error != ERROR_SUCCESS) return WriteError(path, created.error);

    DWORD error = FillAndClose(created.handle, content);
    // A replaced file keeps what Explorer shows of it (hidden, say).
    if (error == ERROR_SUCCESS && target.attributes &&
        !::SetFileAttributesW(created.path.c_str(), *target.attributes))
        error = ::GetLastError();
    // Write-through: the call returns once the new name is on the disk.
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(created.path.c_str(), target.path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != ERROR_SUCCESS) {
        ::DeleteFileW(created.path.c_str());
        return WriteError(path, error);
    }
    return {};
}

}  // namespace lomvara
