#include <gtest/gtest.h>
TEST(FormStorage, Placeholder) { SUCCEED(); }
