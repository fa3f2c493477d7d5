/*
 * Makes a uniquely named scratch folder under the system temporary directory, removes it with
 * everything inside when the object is destroyed, and copies or reads whole files as raw bytes.
 * Sjis turns UTF-8 test text into code page 932 bytes, so expected file contents can be written as
 * readable literals.
 */
#include "common/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/cp932.h"

namespace du21r::test {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer,
    // not a literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / "du21r-test-XXXXXX").string();
    char* p = ::mkdtemp(tmpl.data());
    if (!p) throw std::runtime_error("mkdtemp failed");
    path_ = p;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::CopyShipped(std::initializer_list<const char*> names) const {
    for (const char* name : names) WriteBytes(File(name), ReadBytes(std::string(DU21R_SOURCE_DATA_DIR) + "/" + name));
}

std::string TempDir::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void TempDir::WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Sjis(const std::string& utf8) {
    std::string out;
    bool ok = EncodeCp932(FromUtf8(utf8), out);
    // A failed conversion marks the test as failed but does not stop it; whatever EncodeCp932 left
    // in `out` is still returned.
    EXPECT_TRUE(ok) << "not representable in code page 932: " << utf8;
    return out;
}

}  // namespace du21r::test
