/*
 * Turns an errno value into a message, giving related errors one shared wording and falling back
 * to the number with the system's own text.
 */
#include "base/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace lomvara {

Message SystemErrorText(int error) {
    // The caller passes the number in, since errno may be overwritten by any call made between the
    // failure and this one.
    switch (error) {
        case ENOENT: return MessageId::SystemErrorNoSuchFile;
        case EACCES:
        case EPERM: return MessageId::SystemErrorNoPermission;
        case EBUSY: return MessageId::SystemErrorBusy;
        case EISDIR: return MessageId::SystemErrorIsFolder;
        case ENOTDIR: return MessageId::SystemErrorNotFolder;
        case ENAMETOOLONG: return MessageId::SystemErrorNameTooLong;
        case ELOOP: return MessageId::SystemErrorSymlinkLoop;
        case ENOSPC: return MessageId::SystemErrorDiskFull;
#ifdef EDQUOT  // not on Windows
        case EDQUOT: return MessageId::SystemErrorQuota;
#endif
        case EROFS: return MessageId::SystemErrorReadOnly;
        case EIO: return MessageId::SystemErrorIo;
        case ENXIO:
        case ENODEV: return MessageId::SystemErrorNoDevice;
        // The first is the process's own limit on open files, the second the whole system's.
        case EMFILE:
        case ENFILE: return MessageId::SystemErrorTooManyFiles;
        case ENOMEM: return MessageId::SystemErrorNoMemory;
        // Zero and unknown numbers land here too, so every input yields a message.
        default: return {MessageId::SystemErrorOther, {{"code", error}, {"text", std::strerror(error)}}};
    }
}

}  // namespace lomvara
