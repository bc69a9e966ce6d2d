/*
 * Writes the trace through Win32 handles and judges by name, attributes and file identity whether
 * a path may take it. TraceTargetRefusal goes from names to the disk and creates nothing: the
 * given ports, then device names, then what exists at the path. CreateTraceFile creates or empties
 * the file and checks the type of the opened handle. Error codes from failed opens, writes and
 * closes become messages in Reason.
 */
#include "trace_file.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <optional>
#include <utility>

#include "base/system_error_text.h"
#include "base/text_win32.h"
#include "serial/serial_port.h"

namespace lomvara::cli {

namespace {

// Worded as the errno of the same meaning where there is one, else as Windows words it.
Message Reason(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return SystemErrorText(ENOSPC);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return SystemErrorText(ENOENT);
    case ERROR_ACCESS_DENIED: return SystemErrorText(EACCES);
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return SystemErrorText(EPIPE);
    default:
        return {MessageId::SystemErrorOther, {{"code", static_cast<long long>(error)}, {"text", WindowsErrorText(error)}}};
    }
}

class HandleTrace final : public TraceFile {
public:
    HandleTrace(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
    ~HandleTrace() override {
        if (owned_ && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }

    std::optional<Message> write(std::string_view text) override {
        while (!text.empty()) {
            DWORD written = 0;
            // WriteFile counts in a 32-bit DWORD, so each turn offers at most 1 MiB (1 << 20): 2.5
            // MiB go out in at least three writes.
            const auto size = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
            if (!::WriteFile(handle_, text.data(), size, &written, nullptr)) return Reason(::GetLastError());
            text.remove_prefix(written);
        }
        return std::nullopt;
    }

    std::optional<Message> close() override {
        if (!owned_) return std::nullopt;
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        if (!::CloseHandle(handle)) return Reason(::GetLastError());
        return std::nullopt;
    }

private:
    HANDLE handle_;
    bool owned_;
};

Message Refusal(const std::string& path, Message reason) {
    return {MessageId::CliTraceRefused, {{"path", path}, {"reason", std::move(reason)}}};
}

std::wstring Upper(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return text;
}

// Expects upper case, as Upper gives it. "COM" alone is too short, "COM12" passes and "COM1X" does
// not.
bool IsPortName(const std::wstring& name) {
    return name.size() > 3 && name.starts_with(L"COM") &&
           std::all_of(name.begin() + 3, name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The name Windows gives a device in every folder, whatever follows it: "COM5", "nul.txt",
// "LPT1:"; or a path in the device namespace, "\\.\COM12".
enum class Device { None, Port, Other };

Device DeviceNamed(const std::string& path) {
    const std::wstring upper = Upper(WideFromUtf8(path));
    // Both prefixes are four characters long, so substr(4) leaves the device's own name:
    // "\\.\COM12" gives COM12, a port, and "\\.\NUL" gives NUL, another device.
    if (upper.starts_with(L"\\\\.\\") || upper.starts_with(L"//./"))
        return IsPortName(upper.substr(4)) ? Device::Port : Device::Other;
    const auto separator = upper.find_last_of(L"\\/");
    std::wstring name = separator == std::wstring::npos ? upper : upper.substr(separator + 1);
    // For "logs\nul.txt" the name is NUL.TXT by here and is cut to NUL; "COM5:" is cut to COM5.
    name = name.substr(0, name.find_first_of(L".: "));
    if (IsPortName(name)) return Device::Port;
    for (const wchar_t* reserved : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (name == reserved) return Device::Other;
    // One digit only: LPT1 is a device here, LPT10 an ordinary file name.
    if (name.size() == 4 && name.starts_with(L"LPT") && name[3] >= L'0' && name[3] <= L'9') return Device::Other;
    return Device::None;
}

// The volume and the file's number: one file under two names has the same.
std::optional<std::pair<DWORD, ULONGLONG>> FileIdentity(const std::string& path) {
    // Asking for attributes alone and sharing everything lets the query work on a file another
    // program holds open; FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder too.
    const HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(handle, &information);
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    // The cast comes before the shift because a DWORD has only 32 bits: high 1 and low 2 make
    // 4294967298.
    return std::pair{information.dwVolumeSerialNumber,
                     (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::string FolderOf(const std::string& path) {
    const auto separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return ".";
    // The separator stays: "C:\t.log" gives "C:\", the root, where "C:" alone would mean the
    // current folder of that drive.
    return path.substr(0, separator + 1);
}

}  // namespace

std::unique_ptr<TraceFile> StandardErrorTrace() {
    return std::make_unique<HandleTrace>(::GetStdHandle(STD_ERROR_HANDLE), false);
}

Result<std::unique_ptr<TraceFile>> CreateTraceFile(const std::string& path) {
    // CREATE_ALWAYS empties a file that is already there. Others may read the trace while it
    // grows, but not open it for writing.
    const HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return Error{ErrorKind::Io, {MessageId::CliTraceNotOpened, {{"path", path}, {"reason", Reason(error)}}},
                     static_cast<int>(error)};
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return Error{ErrorKind::InvalidInput, Refusal(path, MessageId::CliTraceIsDevice)};
    }
    return std::unique_ptr<TraceFile>(std::make_unique<HandleTrace>(handle, true));
}

std::optional<Message> TraceTargetRefusal(const std::string& path, const std::vector<std::string>& ownFiles,
                                          const std::vector<std::string>& ports) {
    const std::wstring target = Upper(WideFromUtf8(path));
    // A port is matched as given and as DevicePath spells it, both without regard to case. This
    // comes before DeviceNamed so that a port whose name is not COM and digits is still refused as
    // a port.
    for (const std::string& port : ports)
        if (Upper(WideFromUtf8(port)) == target || Upper(WideFromUtf8(DevicePath(port))) == target)
            return Refusal(path, MessageId::CliTraceIsPort);
    switch (DeviceNamed(path)) {
    case Device::Port: return Refusal(path, MessageId::CliTraceIsPort);
    case Device::Other: return Refusal(path, MessageId::CliTraceIsDevice);
    case Device::None: break;
    }
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD folder = ::GetFileAttributesW(WideFromUtf8(FolderOf(path)).c_str());
        if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
            return Refusal(path, SystemErrorText(ENOENT));
        return std::nullopt;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Refusal(path, MessageId::CliTraceIsFolder);
    const auto identity = FileIdentity(path);
    // Two empty optionals compare equal, so identity is tested first: otherwise a target and a
    // settings file that both could not be opened would pass for one file.
    for (const std::string& file : ownFiles)
        if (identity && FileIdentity(file) == identity) return Refusal(path, MessageId::CliTraceIsOwnFile);
    return std::nullopt;
}

}  // namespace lomvara::cli
