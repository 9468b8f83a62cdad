// Builders for data-file tests: packs written in code and a temporary data
// root that the data-file layer reads for the lifetime of one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovtest {

std::vector<uint8_t> Bytes(std::string_view text);

// Fluent pack builder: defaults produce a valid, empty pack.
class PackBuilder
{
public:
    PackBuilder& Add(std::string name, std::vector<uint8_t> data);
    PackBuilder& Add(std::string name, std::string_view text) { return Add(std::move(name), Bytes(text)); }
    // The pack image, directory sorted by key.
    std::vector<uint8_t> Build() const;

private:
    struct File
    {
        std::string name;
        std::vector<uint8_t> data;
    };
    std::vector<File> m_files;
};

// Little-endian field access into pack images, for corrupt variants.
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at);
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v);

// A fresh folder under the system's temporary folder, made the data root;
// the pack registry and the preload cache start empty. The destructor
// removes the folder and empties both again.
class TempDataRoot
{
public:
    TempDataRoot();
    ~TempDataRoot();
    TempDataRoot(const TempDataRoot&) = delete;
    TempDataRoot& operator=(const TempDataRoot&) = delete;

    const std::string& Path() const { return m_path; } // ends with '/'
    // Writes a file under the root (folders made as needed); returns its host path.
    std::string Write(const std::string& rel, const std::vector<uint8_t>& data) const;
    std::string Write(const std::string& rel, std::string_view text) const { return Write(rel, Bytes(text)); }

private:
    std::string m_path;
};

// Fixture for tests that read data files: each test gets its own data root.
class DataRootTest : public ::testing::Test
{
protected:
    TempDataRoot root;
};

// Bytes of a host file; empty when it cannot be read.
std::vector<uint8_t> ReadHostFile(const std::string& path);

// Deterministic test data: text-like, random, runs.
std::vector<uint8_t> TextLike(size_t size, uint32_t seed = 1);
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed = 1);

} // namespace ovtest
