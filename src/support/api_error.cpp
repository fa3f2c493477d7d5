/*
 * Keeps the calling thread's last error as a Windows error code and maps POSIX errno values onto
 * those codes. SetLastApiError stores into a thread-local value. GetApiError copies that value
 * into the process-wide LastApiError and looks up its text, so these two globals hold the result
 * of whichever thread called GetApiError last.
 */
#include "support/api_error.h"

#include <cerrno>

#include "support/win_error_texts.h"

namespace du21r {

int32_t LastApiError = 0;
std::u16string LastApiErrorText;

namespace {

// Because this is thread-local, an error set on one thread never shows through ReadLastApiError on
// another thread.
thread_local int32_t t_lastError = 0;

}  // namespace

int32_t ReadLastApiError() { return t_lastError; }

void SetLastApiError(int32_t code) { t_lastError = code; }

int32_t WindowsErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return kErrorSuccess;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return kErrorFileNotFound;  // the port or its hardware is not there
        case EACCES:
        case EPERM:
        case EISDIR:
            return kErrorAccessDenied;
        case EBADF:
            return kErrorInvalidHandle;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case EROFS:
            return kErrorWriteProtect;
        case EEXIST:
            return kErrorFileExists;
        case EINVAL:
        case ERANGE:
        case ESPIPE:
            return kErrorInvalidParameter;
        case EPIPE:
            return kErrorBrokenPipe;
        case ENOSPC:
            return kErrorDiskFull;
        case EBUSY:
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return kErrorBusy;
        case ENAMETOOLONG:
            return kErrorFilenameTooLong;
        case ENOTDIR:
            return kErrorDirectory;
        case ENOTTY:
        case ENOSYS:
        case EOPNOTSUPP:
            return kErrorInvalidFunction;
        case EINTR:
        case ECANCELED:
            return kErrorOperationAborted;
        case EINPROGRESS:
            return kErrorIoPending;
        case EIO:
            return kErrorIoDevice;
        case ETIMEDOUT:
            return kErrorTimeout;
        // Any errno not listed above, ELOOP for example, becomes 31.
        default:
            return kErrorGenFailure;
    }
}

void SetLastApiErrorFromErrno(int err) { SetLastApiError(WindowsErrorFromErrno(err)); }

void GetApiError() {
    LastApiError = ReadLastApiError();
    LastApiErrorText = WinErrorText(LastApiError);
}

}  // namespace du21r
