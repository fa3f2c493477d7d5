// The one error type of DU21R: a failure carries the number, source and
// description the system reports (for example 0x80040001, "CStringList.Delete",
// "Index Error"), so callers can log it exactly as the user will see it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace du21r {

// Number of container and image failures raised by the system's classes.
inline constexpr int32_t kObjectErrorNumber = static_cast<int32_t>(0x80040001u);

class DuError : public std::runtime_error {
public:
    DuError(int32_t number, std::string source, std::u16string description);

    int32_t Number() const { return number_; }
    const std::string& Source() const { return source_; }
    const std::u16string& Description() const { return description_; }

private:
    int32_t number_;
    std::string source_;
    std::u16string description_;
};

// Raises a container/image failure with the system's common number.
[[noreturn]] void RaiseObjectError(const std::string& source, const std::u16string& description);

}  // namespace du21r
