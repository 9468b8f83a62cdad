// A fixture for model tests: a private data root (also the engine file
// manager's root) and empty model, material, texture, shader and resource
// lists and key pools before and after each test.
#pragma once

#include "pack_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ovtest {

void ResetModelState();

class ModelTest : public ::testing::Test
{
protected:
    ModelTest();
    ~ModelTest() override;
    TempDataRoot root;
};

// A "KOVAPACK" image of the named entries, in the order given.
std::vector<uint8_t> KovaPack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);

} // namespace ovtest
