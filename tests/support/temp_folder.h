/*
 * Makes a randomly named folder under the system's temporary directory and removes it when the
 * object goes; two helpers read and write whole files in binary, so the bytes stay as they are.
 */
#pragma once
// A fresh folder on the real filesystem for one test, removed with everything in it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace lomvara::test {

class TempFolder {
public:
    // create_directory says whether it made the folder, so two tests never share one.
    TempFolder() {
        std::random_device seed;
        std::mt19937 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = std::filesystem::temp_directory_path() / ("lomvara-" + std::to_string(random()));
            // False means the name is taken, so another is drawn; other failures throw at once.
            if (std::filesystem::create_directory(path_)) return;
        }
        throw std::runtime_error("cannot make a temporary folder");
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        // A test may take rights away from the folder, and without them its entries could not be
        // listed or deleted. Errors are dropped here and below, as a destructor must not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing here brings out a failed open or write, which the stream's destructor would
    // swallow.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace lomvara::test
