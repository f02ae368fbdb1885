// The round trip of the converter's files through the reader: a file whose
// size fits its header reads back to the same records (its header and
// arrays, encoded again, are its bytes), and any other file is reported
// with the size problem and no arrays.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace polyfold::testing {

::testing::AssertionResult reads_back_exactly(const std::string& bytes);

// Checks every regular file named *.qmx in `folder` so; gives how many read
// back to their records.
int expect_mesh_files_read_back(const std::string& folder);

}  // namespace polyfold::testing
