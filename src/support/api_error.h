// mdlAPIErr: the last Windows error code of the calling thread. The serial layer
// records the outcome of each system call here in the Windows code of the same
// meaning, so the Japanese Windows error texts apply to failures on Linux too;
// GetApiError reads it back with its text for the log.
#pragma once

#include <cstdint>
#include <string>

namespace du21r {

// Windows error codes the platform layer reports.
inline constexpr int32_t kErrorSuccess = 0;
inline constexpr int32_t kErrorInvalidFunction = 1;
inline constexpr int32_t kErrorFileNotFound = 2;
inline constexpr int32_t kErrorAccessDenied = 5;
inline constexpr int32_t kErrorInvalidHandle = 6;
inline constexpr int32_t kErrorNotEnoughMemory = 8;
inline constexpr int32_t kErrorWriteProtect = 19;
inline constexpr int32_t kErrorGenFailure = 31;
inline constexpr int32_t kErrorFileExists = 80;
inline constexpr int32_t kErrorInvalidParameter = 87;
inline constexpr int32_t kErrorBrokenPipe = 109;
inline constexpr int32_t kErrorDiskFull = 112;
inline constexpr int32_t kErrorBusy = 170;
inline constexpr int32_t kErrorFilenameTooLong = 206;
inline constexpr int32_t kErrorDirectory = 267;
inline constexpr int32_t kErrorOperationAborted = 995;
inline constexpr int32_t kErrorIoIncomplete = 996;
inline constexpr int32_t kErrorIoPending = 997;
inline constexpr int32_t kErrorIoDevice = 1117;
inline constexpr int32_t kErrorTimeout = 1460;

// The thread's last error code, as GetLastError would return it.
int32_t ReadLastApiError();
void SetLastApiError(int32_t code);

// The Windows code of the same meaning as a POSIX errno value (0 for 0). An
// errno without a closer equivalent is reported as a device failure (31).
int32_t WindowsErrorFromErrno(int err);

// Records the Windows code of `err` (usually errno right after a failed call).
void SetLastApiErrorFromErrno(int err);

// Last error read by GetApiError and its Japanese text ("" for a code without one).
extern int32_t LastApiError;
extern std::u16string LastApiErrorText;

// Reads the calling thread's last error code into LastApiError and its text
// into LastApiErrorText.
void GetApiError();

}  // namespace du21r
