/*
 * Helpers for building and inspecting file trees in tests. Whole files are read and written as raw
 * bytes. Folders are listed either flat or as a map from relative path to content. A trailer from
 * makeTrailer can be turned into bytes and appended to a file. TempDir gives each test its own
 * folder under the system temp folder and removes it, with everything in it, when it goes out of
 * scope.
 */
#pragma once
// Small file helpers shared by the tool's tests.

#include "core/bookfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace palomith::testfiles {

namespace fs = std::filesystem;

inline std::string trailer(std::int32_t offset, std::int32_t length)
{
    const auto t = makeTrailer(offset, length);
    return std::string(t.begin(), t.end());
}

inline std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps CR LF pairs intact; a file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE may only be used in a function returning void, which is why this helper returns
    // nothing.
    ASSERT_TRUE(out.good()) << path;
}

inline std::set<std::string> entriesOf(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Every file below `folder` with its content, by relative path.
inline std::map<std::string, std::string> treeOf(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        // Folders map to "<folder>" so that an empty folder still shows up. generic_string uses
        // '/' everywhere, so two snapshots are equal only if no file or folder was added, removed
        // or changed.
        tree[name] = entry.is_regular_file() ? readAll(entry.path()) : std::string("<folder>");
    }
    return tree;
}

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::random_device random;
        // Two random numbers in the name make a clash between tests running at the same time
        // unlikely.
        m_path = fs::temp_directory_path() / ("palomith-tools-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(m_path, ignored);
    }
    // Copying is deleted so that no two objects remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return m_path; }
    fs::path operator/(const char* name) const { return m_path / name; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

} // namespace palomith::testfiles
