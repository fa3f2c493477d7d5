// A scratch folder for one test, removed afterwards; also serves as the program folder.
#pragma once

#include <initializer_list>
#include <string>

namespace du21r::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // Copies of the shipped data files `names` (DEFAULT.CFG, the step pictures)
    // in this folder, as beside an installed program.
    void CopyShipped(std::initializer_list<const char*> names) const;

    // Whole-file helpers working on raw bytes.
    static std::string ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::string& bytes);

private:
    std::string path_;
};

// Code page 932 bytes of a UTF-8 literal (fails the test when not representable).
std::string Sjis(const std::string& utf8);

}  // namespace du21r::test
