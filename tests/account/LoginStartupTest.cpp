// The login screen's start-up (filled in below).
#include <gtest/gtest.h>
