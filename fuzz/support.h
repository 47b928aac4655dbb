#pragma once
// Helpers shared by the fuzz harnesses.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace palomith::fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Stops the run with a message when a property that must hold does not:
// libFuzzer reports the abort and keeps the input that caused it.
inline void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// A folder of its own under the temporary folder, removed when the process
// ends normally.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name)
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / ("palomith-fuzz-" + std::string(name) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_path = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace palomith::fuzz
