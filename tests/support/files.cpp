// SPDX-License-Identifier: GPL-2.0-or-later
// Temporary folders and whole-file reads and writes of the tests.
#include "tests/support/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Makes uniquely named folders under one base and reads, writes and lists files by path; a folder
// that cannot be made aborts the process, while failed removals, writes and listings go
// unreported.
std::string TempBase()
{
    const char *base = getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    return base != nullptr && *base ? base : "/tmp";
}

std::string MakeTempDir()
{
    std::string pattern = TempBase() + "/molv-test-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        perror("mkdtemp");
        abort();
    }
    return buffer.data();
}

void RemoveTree(const std::string &path)
{
    std::error_code ignored;
    // Without owner write and search permission the folder's entries could not be deleted; folders
    // below it keep their modes.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool ReadFile(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    // An empty file sets failbit on buffer, not on in, and still gives "" and true.
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool FileExists(const std::string &path)
{
    // Symbolic links are followed, so a dangling one counts as missing.
    return access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> ListFolder(const std::string &path)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, just as an empty one does.
    for (const auto &entry : std::filesystem::directory_iterator(path, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
