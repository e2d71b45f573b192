// SPDX-License-Identifier: GPL-2.0-or-later
// Temporary folders and whole-file reads and writes of the tests.
#ifndef MOLV_TESTS_FILES_H
#define MOLV_TESTS_FILES_H

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The folder temporary files go to: TMPDIR, else /tmp.
std::string TempBase();

// A fresh empty folder (mode 0700) for one test, removed by RemoveTree.
std::string MakeTempDir();
void RemoveTree(const std::string &path);

// A fresh folder that lives as long as the record.
struct TempFolder {
    std::string path = MakeTempDir();
    ~TempFolder() { RemoveTree(path); }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

void WriteFile(const std::string &path, const Bytes &bytes);
void WriteFile(const std::string &path, const std::string &text);
bool ReadFile(const std::string &path, std::string &text);
bool FileExists(const std::string &path);

// The names in a folder, sorted: shows both a damaged target and a
// temporary file left over.
std::vector<std::string> ListFolder(const std::string &path);

#endif
