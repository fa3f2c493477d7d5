/*
 * The what() text joins the number, the UTF-8 description and the source, e.g. "-2147221503:Index
 * Error (CStringList.Delete)", while each part stays readable on its own.
 */
#include "support/du_error.h"

#include "text/cp932.h"

namespace du21r {

DuError::DuError(int32_t number, std::string source, std::u16string description)
    : std::runtime_error(std::to_string(number) + ":" + ToUtf8(description) + " (" + source + ")"),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

void RaiseObjectError(const std::string& source, const std::u16string& description) {
    throw DuError(kObjectErrorNumber, source, description);
}

}  // namespace du21r
