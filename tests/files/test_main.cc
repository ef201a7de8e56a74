#include "test_home.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The private home must be in place before GLib first reads the environment.
  (void)merova::testing::test_home();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
