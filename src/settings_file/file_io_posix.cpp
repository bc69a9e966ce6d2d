#include "settings_file/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <optional>
#include <random>
#include <string_view>

#include "base/unique_fd.h"
#include "settings_file/file_errors.h"

namespace lomvara {

namespace {

// The number of bytes read, or the errno.
struct ReadOutcome {
    std::size_t count;
    int error;
};

ReadOutcome readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t count = ::read(fd, buffer, size);
        if (count >= 0) return {static_cast<std::size_t>(count), 0};
        if (errno != EINTR) return {0, errno};
    }
}

struct PathParts {
    std::string folder;
    std::string name;
};

PathParts splitPath(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The new file's descriptor and name, or the errno that stopped its creation.
struct CreatedFile {
    int fd = -1;
    std::string path;
    int error = 0;
};

constexpr std::string_view kTemporaryPrefix = ".lomvara-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// ".lomvara-<digits>.tmp": the names createUniqueFile gives, and no others.
bool isOurTemporaryName(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
    const std::string_view digits =
        name.substr(kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// A save takes milliseconds; a temporary file of ours a minute old is one a save killed
// outright (SIGKILL, a power cut) left behind, and nobody else will ever remove it.
constexpr time_t kStaleAfterSeconds = 60;

void removeStaleTemporaryFiles(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    const time_t staleBefore = ::time(nullptr) - kStaleAfterSeconds;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isOurTemporaryName(entry->d_name)) continue;
        struct stat status {};
        if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_mtime < staleBefore)
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

// Created with mode 0666 and O_EXCL rather than by mkstemp: the kernel then applies the
// umask (and a folder's default ACL) exactly as for any file the user creates. The name does
// not grow with the target's, so that a target of the longest name a folder allows saves.
CreatedFile createUniqueFile(const PathParts& where) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    constexpr int kAttempts = 100;
    CreatedFile created;
    created.error = EEXIST;
    for (int attempt = 0; attempt < kAttempts && created.error == EEXIST; ++attempt) {
        created.path = where.folder + "/" + std::string(kTemporaryPrefix) + std::to_string(random() % 1000000000) +
                       std::string(kTemporarySuffix);
        created.fd = ::open(created.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created.error = created.fd >= 0 ? 0 : errno;
    }
    return created;
}

// What a replaced file keeps (nothing when there is no file to replace), or why it may not
// be replaced.
struct Replaced {
    struct Keep {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };
    std::optional<Keep> keep;
    std::optional<Error> refusal;
};

// Only a regular file is replaced: renaming over a device node or a FIFO would destroy it
// (as root, a device under /dev). A file the user may not write stays as it is, even where
// the folder would allow replacing it.
Replaced fileToReplace(const std::string& path, Links links) {
    struct stat status {};
    const int looked = links == Links::Follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (looked != 0) {
        if (errno == ENOENT) return {};
        return {std::nullopt, FileWriteError(path, errno)};
    }
    if (S_ISDIR(status.st_mode)) return {std::nullopt, FileWriteError(path, EISDIR)};
    if (!S_ISREG(status.st_mode)) {
        return {std::nullopt, FileWriteError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular)};
    }
    if (::access(path.c_str(), W_OK) != 0) return {std::nullopt, FileWriteError(path, errno)};
    return {Replaced::Keep{status.st_mode & 07777, status.st_uid, status.st_gid}, std::nullopt};
}

int writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The owner and group go first, as a change of owner clears the set-id bits of the mode.
// Only root may give a file away, and a user may hand it only to a group of their own: where
// the system refuses, the new file stays the user's, as with any save from an editor.
int keepOwnerAndMode(int fd, const Replaced::Keep& keep) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    if (status.st_uid != keep.owner || status.st_gid != keep.group) {
        [[maybe_unused]] const int refusedIsFine = ::fchown(fd, keep.owner, keep.group);
    }
    return ::fchmod(fd, keep.mode) == 0 ? 0 : errno;
}

// Writes, keeps what the replaced file had, makes the bytes durable and closes; the
// descriptor is closed whatever happens. Returns the first errno, or 0.
int fillAndClose(int fd, std::string_view content, const std::optional<Replaced::Keep>& keep) {
    int error = writeAll(fd, content);
    if (error == 0 && keep) error = keepOwnerAndMode(fd, *keep);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Makes the new name itself survive a power cut. A failure here is not reported: the new
// content already stands under the name, and saying the save failed would be untrue.
void syncFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

Result<std::string> ReadSettingsFileContent(const std::string& path, Links links) {
    // A device is never opened when links are refused: opening some (a tty) already acts.
    if (links == Links::Refuse) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) return FileReadError(path, errno);
        if (!S_ISREG(status.st_mode))
            return FileReadError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular);
    }
    // Non-blocking, so that a FIFO or a device picked by mistake cannot hang the window.
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noFollow));
    if (fd.get() < 0 && errno == ELOOP && links == Links::Refuse)
        return FileReadError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular);
    if (fd.get() < 0) return FileReadError(path, errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return FileReadError(path, errno);
    if (S_ISDIR(status.st_mode)) return FileReadError(path, EISDIR);
    if (!S_ISREG(status.st_mode))
        return FileReadError(path, ErrorKind::InvalidInput, MessageId::FileReasonNotRegular);

    // Read one byte past the limit, so that an oversized file is seen without reading it all.
    std::string content(kMaxSettingsFileSize + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        auto [count, error] = readSome(fd.get(), content.data() + filled, content.size() - filled);
        if (error != 0) return FileReadError(path, error);
        if (count == 0) break;
        filled += count;
        if (filled > kMaxSettingsFileSize) {
            return FileReadError(path, ErrorKind::InvalidInput, MessageId::FileReasonTooLarge);
        }
    }
    content.resize(filled);
    return content;
}

namespace {

// A symbolic link keeps pointing where it did: the file it names is replaced, not the link.
std::string followLink(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

}  // namespace

Status WriteFileAtomically(const std::string& requestedPath, std::string_view content, Links links) {
    const std::string path = links == Links::Follow ? followLink(requestedPath) : requestedPath;
    const Replaced replaced = fileToReplace(path, links);
    if (replaced.refusal) return *replaced.refusal;
    const PathParts parts = splitPath(path);
    removeStaleTemporaryFiles(parts.folder);
    const CreatedFile created = createUniqueFile(parts);
    if (created.error != 0) return FileWriteError(path, created.error);

    int error = fillAndClose(created.fd, content, replaced.keep);
    if (error == 0 && ::rename(created.path.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(created.path.c_str());
        return FileWriteError(path, error);
    }
    syncFolder(parts.folder);
    return {};
}

}  // namespace lomvara
