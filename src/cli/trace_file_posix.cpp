/*
 * Writes the trace through plain POSIX descriptors and judges whether a path may take it.
 * TraceTargetRefusal only looks, through stat, and creates nothing; CreateTraceFile opens and
 * empties the file, then judges the opened descriptor once more. The trace object it returns owns
 * its descriptor, while the one for standard error only borrows it.
 */
#include "trace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/system_error_text.h"
#include "serial/serial_port.h"

namespace lomvara::cli {

namespace {

class DescriptorTrace final : public TraceFile {
public:
    DescriptorTrace(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~DescriptorTrace() override {
        if (owned_ && fd_ >= 0) ::close(fd_);
    }

    std::optional<Message> write(std::string_view text) override {
        while (!text.empty()) {
            // write may take only part of the text: of 10 bytes with 4 taken, the next turn offers
            // the last 6. A signal that comes before any byte is taken gives EINTR, and the same
            // bytes are offered again.
            const ssize_t written = ::write(fd_, text.data(), text.size());
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return SystemErrorText(errno);
            text.remove_prefix(static_cast<std::size_t>(written));
        }
        return std::nullopt;
    }

    // Some file systems (NFS, a full quota) tell of a failed write only at the close.
    std::optional<Message> close() override {
        if (!owned_) return std::nullopt;
        // With fd_ at -1 the destructor does not close the number a second time, when it may
        // already belong to another file.
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && errno != EINTR) return SystemErrorText(errno);
        return std::nullopt;
    }

private:
    int fd_;
    bool owned_;
};

// Inode numbers repeat across devices, so both must match; as stat follows links, a symbolic or
// hard link counts as the file itself.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool StatOf(const std::string& path, struct stat& status) { return ::stat(path.c_str(), &status) == 0; }

Message Refusal(const std::string& path, Message reason) {
    return {MessageId::CliTraceRefused, {{"path", path}, {"reason", std::move(reason)}}};
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // "trace.log" gives ".", "/t.log" gives "/" and "logs/t.log" gives "logs".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<TraceFile> StandardErrorTrace() { return std::make_unique<DescriptorTrace>(STDERR_FILENO, false); }

Result<std::unique_ptr<TraceFile>> CreateTraceFile(const std::string& path) {
    // O_NOCTTY and O_NONBLOCK: should the path have become a terminal or a FIFO since it was
    // checked, it is neither taken as the program's terminal nor waited on.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        return Error{ErrorKind::Io, {MessageId::CliTraceNotOpened, {{"path", path}, {"reason", SystemErrorText(errno)}}}, errno};
    struct stat status {};
    // Asked of the open descriptor, not the path, so the answer holds for the very file that is
    // written.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Error{ErrorKind::InvalidInput, Refusal(path, MessageId::CliTraceIsDevice)};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<TraceFile>(std::make_unique<DescriptorTrace>(fd, true));
}

std::optional<Message> TraceTargetRefusal(const std::string& path, const std::vector<std::string>& ownFiles,
                                          const std::vector<std::string>& ports) {
    struct stat target {};
    if (!StatOf(path, target)) {
        if (errno != ENOENT) return Refusal(path, SystemErrorText(errno));
        // A file to be created: its folder must be there to take it.
        struct stat folder {};
        if (!StatOf(FolderOf(path), folder)) return Refusal(path, SystemErrorText(errno));
        if (!S_ISDIR(folder.st_mode)) return Refusal(path, SystemErrorText(ENOTDIR));
        return std::nullopt;
    }
    // Ports come before the type tests so that a port gets its own message, not the one for
    // devices in general; a port that stat cannot find is passed over.
    for (const std::string& port : ports) {
        struct stat device {};
        if (StatOf(DevicePath(port), device) && SameFile(device, target)) return Refusal(path, MessageId::CliTraceIsPort);
    }
    for (const std::string& file : ownFiles) {
        struct stat own {};
        if (StatOf(file, own) && SameFile(own, target)) return Refusal(path, MessageId::CliTraceIsOwnFile);
    }
    if (S_ISDIR(target.st_mode)) return Refusal(path, MessageId::CliTraceIsFolder);
    if (S_ISFIFO(target.st_mode)) return Refusal(path, MessageId::CliTraceIsFifo);
    if (S_ISSOCK(target.st_mode)) return Refusal(path, MessageId::CliTraceIsSocket);
    if (!S_ISREG(target.st_mode)) return Refusal(path, MessageId::CliTraceIsDevice);
    return std::nullopt;
}

}  // namespace lomvara::cli
